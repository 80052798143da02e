// Fulfilled with true once the band ShowBand asked for has been drawn; false when the page's
// last request was for another band.
band => {
    const frame = window.orbiskFrame;
    if (!frame || frame.token !== band.token)
        return false;
    return frame.drawn.then(() => true);
}
