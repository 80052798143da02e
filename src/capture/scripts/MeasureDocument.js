// The size of the document as it is laid out now, without the capture's spacer below it; the
// size expected tells a page that fits the enlarged view from one that grew.
expected => {
    const state = window.orbiskCapture;
    if (!state)
        return null;
    if (state.spacer)
        state.spacer.style.setProperty('display', 'none', 'important');
    const size = state.measure(expected);
    if (state.spacer)
        state.spacer.style.setProperty('display', 'block', 'important');
    return size;
}
