// Waits, within the time given, for the page's web fonts and for its running transitions and
// animations that end (a reveal fading in what was scrolled into view), two frames first so that
// observers have had their say. Endless and paused ones are not waited for. Fulfilled with how
// many animations were still running and whether the fonts had come; never rejected.
async limits => {
    const deadline = performance.now() + limits.timeoutMs;
    const timeLeft = () => Math.max(0, deadline - performance.now());
    const hidden = () => document.visibilityState === 'hidden';
    const frame = () => new Promise(resolve => {
        const timer = setTimeout(resolve, hidden() ? 50 : timeLeft());
        requestAnimationFrame(() => {
            clearTimeout(timer);
            resolve();
        });
    });
    const within = promise => {
        let timer = 0;
        return Promise.race([
            promise.then(() => true, () => true),
            new Promise(resolve => timer = setTimeout(() => resolve(false), timeLeft()))
        ]).finally(() => clearTimeout(timer));
    };
    const ending = () => document.getAnimations().filter(animation => {
        if (animation.playState !== 'running' || !animation.effect)
            return false;
        const end = animation.effect.getComputedTiming().endTime;
        return Number.isFinite(end);
    });
    try {
        await frame();
        await frame();
        const fonts = document.fonts ? await within(document.fonts.ready) : true;
        let running = ending();
        while (running.length > 0 && timeLeft() > 0) {
            await within(Promise.all(running.map(animation => animation.finished)));
            // A finished reveal may start the next one.
            await frame();
            running = ending();
        }
        return {animations: running.length, fonts};
    } catch (e) {
        return {animations: 0, fonts: true};
    }
}
