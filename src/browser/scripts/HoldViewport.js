// Runs in the page's own world. While the view is enlarged, the page's scripts go on seeing the
// window's size: the viewport's sizes keep the values they have now, and ResizeGuard holds back
// resize events from the page's listeners. ReleaseViewport puts both back. Answers whether the
// page's scripts watch it being scrolled (ViewportGuard's note, or a scroll handler set as a
// property or attribute).
() => {
    const watches = window[Symbol.for('orbisk.watchesScrolling')];
    const root = document.documentElement;
    const answer = {
        watchesScrolling: !watches || watches() || !!window.onscroll || !!document.onscroll ||
            !!(root && root.onscroll)
    };
    const key = Symbol.for('orbisk.viewport');
    if (window[key])
        return answer;
    const held = [];
    const hold = (target, name) => {
        const own = Object.getOwnPropertyDescriptor(target, name);
        const value = target[name];
        try {
            Object.defineProperty(
                target, name, {configurable: true, enumerable: true, get: () => value});
            held.push([target, name, own]);
        } catch (e) {
            // A property the page made unchangeable keeps its true value.
        }
    };
    for (const name of ['innerWidth', 'innerHeight', 'outerWidth', 'outerHeight'])
        hold(window, name);
    hold(document.documentElement, 'clientWidth');
    hold(document.documentElement, 'clientHeight');
    if (window.visualViewport) {
        hold(window.visualViewport, 'width');
        hold(window.visualViewport, 'height');
    }
    const release = () => {
        for (const [target, name, own] of held.reverse()) {
            if (own)
                Object.defineProperty(target, name, own);
            else
                delete target[name];
        }
        delete window[key];
    };
    Object.defineProperty(window, key, {configurable: true, value: release});
    return answer;
}
