// Shifts the body up to the band's top (or leaves it where the page put it when top is below
// zero) and shows the marker in the band's colour. The band's token goes with the promise of its
// frame, fulfilled once two frames have passed, so that a wait for it cannot take another band's.
band => {
    const body = document.body;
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
    if (band.top >= 0) {
        body.style.setProperty('transform', 'translateY(' + (-band.top) + 'px)', 'important');
    }
    window.orbiskFrame = {
        token: band.token,
        drawn: new Promise(resolve => requestAnimationFrame(() => requestAnimationFrame(resolve))),
    };
    return true;
}
