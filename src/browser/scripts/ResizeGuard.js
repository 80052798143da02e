// Runs in the page's own world as each document is created, before any of the page's scripts, so
// that its listeners are the first a resize event reaches: while HoldViewport holds the viewport,
// the event goes no further.
(() => {
    const key = Symbol.for('orbisk.viewport');
    const guard = event => {
        if (window[key])
            event.stopImmediatePropagation();
    };
    window.addEventListener('resize', guard, true);
    if (window.visualViewport)
        window.visualViewport.addEventListener('resize', guard, true);
})();
