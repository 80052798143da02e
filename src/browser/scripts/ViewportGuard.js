// Runs in the page's own world as each document is created, before any of the page's scripts.
// While HoldViewport holds the viewport (the view enlarged and its page shifted band by band to
// draw it whole), the page is kept as it is with the whole of it in the window:
//  - its resize listeners hear nothing: this script's listeners are the first a resize event
//    reaches, and it goes no further;
//  - its intersection observers hear of elements coming into view, which lazy content and
//    reveals wait for, but not of elements leaving it, which would pin a header or unload a list
//    in the middle of the drawing.
(() => {
    const key = Symbol.for('orbisk.viewport');
    const guard = event => {
        if (window[key])
            event.stopImmediatePropagation();
    };
    window.addEventListener('resize', guard, true);
    if (window.visualViewport)
        window.visualViewport.addEventListener('resize', guard, true);

    const Observer = window.IntersectionObserver;
    if (typeof Observer !== 'function')
        return;
    const Guarded = function IntersectionObserver(callback, options) {
        if (!new.target)
            return Reflect.apply(Observer, this, [callback, options]);
        const heard = function(entries, observer) {
            const shown = window[key] ? entries.filter(entry => entry.isIntersecting) : entries;
            if (shown.length > 0)
                return Reflect.apply(callback, this, [shown, observer]);
        };
        return Reflect.construct(Observer, [heard, options], new.target);
    };
    Guarded.prototype = Observer.prototype;
    Object.setPrototypeOf(Guarded, Observer);
    Object.defineProperty(window, 'IntersectionObserver',
                          {configurable: true, writable: true, value: Guarded});
})();
