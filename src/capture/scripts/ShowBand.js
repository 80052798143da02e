// Scrolls the page to the band's top (or leaves it at the top when top is below zero) and shows
// the marker in the band's colour. A spacer below the document lets the last band scroll as far
// as the others, so that every band starts at the view's top row; the page's scroll listeners
// do not hear of these steps. The band's token goes with the promise of its frame, fulfilled once
// two frames have passed, so that a wait for it cannot take another band's.
band => {
    const state = window.orbiskCapture;
    let marker = document.getElementById('orbisk-capture-marker');
    if (!marker) {
        marker = document.createElement('div');
        marker.id = 'orbisk-capture-marker';
        const size = band.markerSize + 'px';
        const look = {
            position: 'fixed',
            right: '0',
            bottom: '0',
            left: 'auto',
            top: 'auto',
            width: size,
            height: size,
            margin: '0',
            padding: '0',
            border: '0',
            'z-index': '2147483647',
            display: 'block',
            transform: 'none',
            opacity: '1',
            'pointer-events': 'none'
        };
        for (const name in look)
            marker.style.setProperty(name, look[name], 'important');
        document.documentElement.appendChild(marker);
    }
    marker.style.setProperty('background', band.colour, 'important');
    if (band.top >= 0 && state) {
        if (!state.spacer) {
            const spacer = state.spacer = document.createElement('div');
            const look = {
                position: 'absolute',
                left: '0',
                top: band.documentHeight + 'px',
                width: '1px',
                height: band.viewHeight + 'px',
                margin: '0',
                padding: '0',
                border: '0',
                visibility: 'hidden',
                'pointer-events': 'none'
            };
            for (const name in look)
                spacer.style.setProperty(name, look[name], 'important');
            document.documentElement.appendChild(spacer);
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
