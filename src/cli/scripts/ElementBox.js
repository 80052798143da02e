// The border box of the first element the selector matches, in the document's pixels (the page
// scrolled anywhere), widened to whole pixels; missing when none matches, empty when its box has
// no area.
selector => {
    const element = document.querySelector(selector);
    if (!element)
        return {missing: true};
    const box = element.getBoundingClientRect();
    if (!(box.width > 0 && box.height > 0))
        return {empty: true, width: box.width, height: box.height};
    const left = box.left + window.scrollX;
    const top = box.top + window.scrollY;
    return {
        left: Math.floor(left),
        top: Math.floor(top),
        right: Math.ceil(left + box.width),
        bottom: Math.ceil(top + box.height)
    };
}
