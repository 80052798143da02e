// Fulfilled once the engine has started its next frame.
() => {
    return new Promise(resolve => requestAnimationFrame(() => resolve(true)));
}
