// Fulfilled once the engine has started its next frame.
(function () {
    return new Promise(resolve => requestAnimationFrame(() => resolve(true)));
})
