// Fulfilled once the window's inner size is the size asked for. The page's resize events are
// held back while the capture runs, so the size is looked at on every frame as well.
size => {
    return new Promise(resolve => {
        let done = false;
        const check = () => {
            if (!done && window.innerWidth === size.width && window.innerHeight === size.height) {
                done = true;
                window.removeEventListener('resize', check);
                resolve(true);
            }
        };
        const onFrame = () => {
            check();
            if (!done)
                requestAnimationFrame(onFrame);
        };
        window.addEventListener('resize', check);
        onFrame();
    });
}
