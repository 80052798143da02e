// Puts back every inline value the capture changed and the scroll positions, last change
// first.
() => {
    const state = window.orbiskCapture;
    if (!state)
        return true;
    delete window.orbiskCapture;
    if (state.spacer) {
        state.spacer.remove();
        window.removeEventListener('scroll', state.quiet, true);
    }
    state.putBack();
    for (const [element, top, left] of state.scrolled) {
        element.scrollTop = top;
        element.scrollLeft = left;
    }
    window.scrollTo({left: state.x, top: state.y, behavior: 'instant'});
    return true;
}
