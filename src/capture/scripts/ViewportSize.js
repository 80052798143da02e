// Fulfilled once the window's inner size is the size asked for; the engine fires a resize event
// whenever it changes.
size => {
    return new Promise(resolve => {
        const check = () => {
            if (window.innerWidth === size.width && window.innerHeight === size.height) {
                window.removeEventListener('resize', check);
                resolve(true);
            }
        };
        window.addEventListener('resize', check);
        check();
    });
}
