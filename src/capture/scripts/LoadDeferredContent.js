// Makes the page load the images and frames it keeps for when they are scrolled into view, and
// waits for them, all within the time given. Lazy loading is switched off (the values it had are
// kept for RestoreLoading). Content that the page's own scripts load when an IntersectionObserver
// or a scroll handler sees it only comes by scrolling: unless limits.scroll is false (nothing on
// the page would hear of it), the page is scrolled through its height from limits.from, one frame
// at each step, then put back where it was. A broken image is as finished as a loaded
// one. Fulfilled with the number of images and frames and of those still loading; never rejected,
// since a rejected promise would leave the caller waiting for an answer: a failure on the way (a
// page that replaced what this relies on) answers checked false. Tells as well how far
// down the page the scroll reached, and how far the view's height let it go.
async limits => {
    const deadline = performance.now() + limits.timeoutMs;
    const timeLeft = () => deadline - performance.now();
    const kept = window.orbiskLoading || (window.orbiskLoading = []);
    const loadedFrames = new WeakSet();
    const watchedFrames = new WeakSet();

    const loadEverything = () => {
        for (const element of document.querySelectorAll('img[loading], iframe[loading]')) {
            const value = element.getAttribute('loading');
            if (value.trim().toLowerCase() === 'lazy') {
                kept.push([element, value]);
                element.setAttribute('loading', 'eager');
            }
        }
        for (const frame of document.querySelectorAll('iframe')) {
            if (!watchedFrames.has(frame)) {
                watchedFrames.add(frame);
                frame.addEventListener('load', () => loadedFrames.add(frame), {once: true});
            }
        }
    };

    // A frame of the engine, however long it takes to draw: a step that went on before its frame
    // would never be seen by the page's observers. A hidden page is not drawn; a short while
    // stands in for its frames.
    const nextFrame = () => new Promise(resolve => {
        const wait = document.visibilityState === 'hidden' ? 100 : Math.max(0, timeLeft());
        const timer = setTimeout(resolve, wait);
        requestAnimationFrame(() => {
            clearTimeout(timer);
            resolve();
        });
    });

    // A frame showing another site's document cannot be looked into: it is there. One still on
    // its first empty document while it has somewhere to go has not arrived yet.
    const frameDone = frame => {
        if (loadedFrames.has(frame))
            return true;
        let inner = null;
        try {
            inner = frame.contentDocument;
        } catch (e) {
            return true;
        }
        if (!inner)
            return true;
        const source = (frame.getAttribute('src') || '').trim();
        const goesSomewhere = source !== '' && source.toLowerCase() !== 'about:blank';
        return inner.readyState === 'complete' && !(goesSomewhere && inner.URL === 'about:blank');
    };

    const scrollTo = (left, top) => window.scrollTo({left, top, behavior: 'instant'});

    try {
        loadEverything();
        const start = {x: window.scrollX, y: window.scrollY};
        const root = document.scrollingElement || document.documentElement;
        // The height the page had when asked: a page that keeps growing as it is scrolled would
        // otherwise be followed for as long as the time allows.
        const bottom = Math.max(0, root.scrollHeight - window.innerHeight);
        const step = Math.max(1, window.innerHeight);
        let reached = 0;
        if (limits.scroll && bottom > 0) {
            try {
                for (let top = Math.min(limits.from || 0, bottom); timeLeft() > 0;
                     top = Math.min(top + step, bottom)) {
                    scrollTo(start.x, top);
                    reached = Math.max(reached, window.scrollY);
                    await nextFrame();
                    if (top === bottom)
                        break;
                }
                // Observers hear of the last step a frame after it was drawn.
                await nextFrame();
                await nextFrame();
            } finally {
                scrollTo(start.x, start.y);
            }
        }
        loadEverything();

        const images = Array.from(document.images);
        const frames = Array.from(document.querySelectorAll('iframe'));
        const unfinished = () =>
            images.filter(image => !image.complete).length +
            frames.filter(frame => !frameDone(frame)).length;
        while (unfinished() > 0 && timeLeft() > 0)
            await nextFrame();
        // Decoded before the capture draws them, so that none is drawn empty while it decodes.
        const decoded = images.filter(image => image.complete && image.naturalWidth > 0)
                            .map(image => image.decode().catch(() => {}));
        let timer = 0;
        await Promise.race([
            Promise.all(decoded),
            new Promise(resolve => timer = setTimeout(resolve, Math.max(0, timeLeft())))
        ]);
        clearTimeout(timer);
        return {
            checked: true,
            total: images.length + frames.length,
            unfinished: unfinished(),
            reached,
            bottom
        };
    } catch (e) {
        // Nothing is known of the page's images and frames: said so, not taken as all loaded.
        return {checked: false, total: 0, unfinished: 0, reached: 0, bottom: 0};
    }
}
