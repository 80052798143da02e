// Runs in the page's own world as each document is created, before any of the page's scripts.
// While HoldViewport holds the viewport (the view enlarged and its page shifted band by band to
// draw it whole), the page is kept as it is with the whole of it in the window:
//  - its resize listeners hear nothing: this script's listeners are the first a resize event
//    reaches, and it goes no further;
//  - its intersection observers hear of elements coming into view, which lazy content and
//    reveals wait for, but not of elements leaving it, which would pin a header or unload a list
//    in the middle of the drawing.
// It also notes whether the page's scripts watch the page being scrolled (an intersection
// observer made, a scroll listener added): only such a page can load or reveal anything when it
// is scrolled through, which HoldViewport answers.
(() => {
    const key = Symbol.for('orbisk.viewport');
    const guard = event => {
        if (window[key])
            event.stopImmediatePropagation();
    };
    window.addEventListener('resize', guard, true);
    if (window.visualViewport)
        window.visualViewport.addEventListener('resize', guard, true);

    let watchesScrolling = false;
    Object.defineProperty(window, Symbol.for('orbisk.watchesScrolling'),
                          {value: () => watchesScrolling});
    const listen = EventTarget.prototype.addEventListener;
    const scrolling = type => {
        const name = String(type).toLowerCase();
        return name === 'scroll' || name === 'scrollend';
    };
    // Named and sized as the engine's own, for pages that look at it.
    const addEventListener = {
        addEventListener(type, listener) {
            if (!watchesScrolling && scrolling(type))
                watchesScrolling = true;
            return Reflect.apply(listen, this, arguments);
        }
    }.addEventListener;
    Object.defineProperty(EventTarget.prototype, 'addEventListener',
                          {configurable: true, writable: true, value: addEventListener});

    const Observer = window.IntersectionObserver;
    if (typeof Observer !== 'function')
        return;
    const Guarded = function IntersectionObserver(callback, options) {
        if (!new.target)
            return Reflect.apply(Observer, this, [callback, options]);
        watchesScrolling = true;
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
