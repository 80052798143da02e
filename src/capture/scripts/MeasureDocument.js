// The size of the document as it is laid out now, without the capture's spacer below it; the
// size expected tells a page that fits the enlarged view from one that grew. boxesKept tells
// whether the root and the body kept the size they had when the drawing began: when they did,
// only what overflows them (moved or transformed elements) changed the size.
expected => {
    const state = window.orbiskCapture;
    if (!state)
        return null;
    if (state.spacer)
        state.spacer.style.setProperty('display', 'none', 'important');
    const size = state.measure(expected);
    const boxes = state.boxSizes();
    size.boxesKept = !!state.boxes && boxes.every((value, i) => Math.abs(value - state.boxes[i]) <= 0.5);
    if (state.spacer)
        state.spacer.style.setProperty('display', 'block', 'important');
    return size;
}
