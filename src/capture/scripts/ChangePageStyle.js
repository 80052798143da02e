// Saves the inline values the capture changes (as longhands with their priority, so that a
// shorthand or !important comes back exactly) and the scroll position, switches off scrolling
// and borders in the usual order and measures the document: the larger of the root element's
// scroll size and the body's content with the space around it. With overflow hidden on both the
// body clips what lies beyond its own box, so the view must give the body room for its whole
// scroll size plus its margins and the root's padding on each side.
() => {
    const body = document.body;
    const root = body && body.parentElement;
    if (!body || !root)
        return null;
    const names = [
        'overflow-x', 'overflow-y', 'border-top-style', 'border-right-style', 'border-bottom-style',
        'border-left-style', 'transform'
    ];
    const save = el =>
        names.map(n => [n, el.style.getPropertyValue(n), el.style.getPropertyPriority(n)]);
    const saved = {body: save(body), root: save(root), x: window.scrollX, y: window.scrollY};
    body.style.overflow = 'hidden';
    body.style.borderStyle = 'none';
    root.style.overflow = 'hidden';
    root.style.borderStyle = 'none';
    window.scrollTo(0, 0);
    const doc = document.documentElement;
    const box = body.getBoundingClientRect();
    const bodyStyle = getComputedStyle(body);
    const rootStyle = getComputedStyle(root);
    const px = value => parseFloat(value) || 0;
    const bodyWidth =
        box.left + body.scrollWidth + px(bodyStyle.marginRight) + px(rootStyle.paddingRight);
    const bodyHeight =
        box.top + body.scrollHeight + px(bodyStyle.marginBottom) + px(rootStyle.paddingBottom);
    return {
        saved: JSON.stringify(saved),
        width: Math.ceil(Math.max(bodyWidth, doc.scrollWidth)),
        height: Math.ceil(Math.max(bodyHeight, doc.scrollHeight))
    };
}
