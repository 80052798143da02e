// Fulfilled once the band ShowBand asked for has been drawn, with the number of the page's
// animations still running: those the band set off (a reveal of what it scrolled into view) are
// waited for first, within settleMs. False when the page's last request was for another band.
band => {
    const frame = window.orbiskFrame;
    if (!frame || frame.token !== band.token)
        return false;
    const finish = window.orbiskFinishAnimations;
    return frame.drawn.then(async () => {
        const settled = finish && band.settleMs > 0 ?
            await finish({timeoutMs: band.settleMs, frames: 0, fonts: false}) :
            {animations: 0};
        return {animations: settled.animations};
    });
}
