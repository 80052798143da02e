// Waits, within the time given, for the page's web fonts and for its running transitions and
// animations that end (a reveal fading in what was scrolled into view), two frames first so that
// observers have had their say. Endless and paused ones are not waited for. Fulfilled with how
// many animations were still running and whether the fonts had come; never rejected. The wait is
// kept as window.orbiskFinishAnimations for BandDrawn, which waits for the animations a band set
// off.
async limits => {
    const finish = window.orbiskFinishAnimations || (window.orbiskFinishAnimations = async ({
        timeoutMs,
        frames,
        fonts
    }) => {
        const deadline = performance.now() + timeoutMs;
        const timeLeft = () => Math.max(0, deadline - performance.now());
        const frame = () => new Promise(resolve => {
            const timer =
                setTimeout(resolve, document.visibilityState === 'hidden' ? 50 : timeLeft());
            requestAnimationFrame(() => {
                clearTimeout(timer);
                resolve();
            });
        });
        const within = promise => {
            let timer = 0;
            return Promise
                .race([
                    promise.then(() => true, () => true),
                    new Promise(resolve => timer = setTimeout(() => resolve(false), timeLeft()))
                ])
                .finally(() => clearTimeout(timer));
        };
        const ending = () => document.getAnimations().filter(animation => {
            if (animation.playState !== 'running' || !animation.effect)
                return false;
            return Number.isFinite(animation.effect.getComputedTiming().endTime);
        });
        // The font set is ready only once the document has loaded: a page captured while it
        // still loads waits for the faces it is loading, not for the rest of the page.
        const fontsLoaded = () => document.readyState === 'complete' ?
            document.fonts.ready :
            Promise.allSettled(Array.from(document.fonts)
                                   .filter(face => face.status === 'loading')
                                   .map(face => face.loaded));
        try {
            for (let i = 0; i < frames; ++i)
                await frame();
            const fontsCame = fonts && document.fonts ? await within(fontsLoaded()) : true;
            let running = ending();
            while (running.length > 0 && timeLeft() > 0) {
                await within(Promise.all(running.map(animation => animation.finished)));
                // A finished reveal may start the next one; observers hear of it a frame later.
                await frame();
                await frame();
                running = ending();
            }
            return {animations: running.length, fonts: fontsCame};
        } catch (e) {
            return {animations: 0, fonts: true};
        }
    });
    return finish({timeoutMs: limits.timeoutMs, frames: 2, fonts: true});
}
