// Scrolls the page to the band's top (or leaves it at the top when top is below zero) and shows
// the marker in the band's colour. A spacer below the document lets the last band scroll as far
// as the others, so that every band starts at the view's top row; the page's scroll listeners
// do not hear of these steps. The band's token goes with the promise of its frame, fulfilled once
// two frames have passed, so that a wait for it cannot take another band's.
band => {
    const state = window.orbiskCapture;
    // An element of the capture's own, its look held against the page's style sheets.
    const own = (id, look) => {
        const element = document.createElement('div');
        element.id = id;
        const plain = {margin: '0', padding: '0', border: '0', 'pointer-events': 'none'};
        for (const [name, value] of Object.entries(Object.assign(plain, look)))
            element.style.setProperty(name, value, 'important');
        return document.documentElement.appendChild(element);
    };
    const size = band.markerSize + 'px';
    const marker = document.getElementById('orbisk-capture-marker') ||
        own('orbisk-capture-marker', {
            position: 'fixed',
            right: '0',
            bottom: '0',
            left: 'auto',
            top: 'auto',
            width: size,
            height: size,
            'z-index': '2147483647',
            display: 'block',
            transform: 'none',
            opacity: '1'
        });
    marker.style.setProperty('background', band.colour, 'important');
    if (band.top >= 0 && state) {
        if (!state.spacer) {
            state.spacer = own('orbisk-capture-spacer', {
                position: 'absolute',
                left: '0',
                top: band.documentHeight + 'px',
                width: '1px',
                height: band.viewHeight + 'px',
                visibility: 'hidden'
            });
            state.quiet = event => event.stopImmediatePropagation();
            window.addEventListener('scroll', state.quiet, true);
        }
        state.scrollTo(band.top);
    }
    window.orbiskFrame = {
        token: band.token,
        drawn: new Promise(resolve => requestAnimationFrame(() => requestAnimationFrame(resolve))),
    };
    return true;
}
