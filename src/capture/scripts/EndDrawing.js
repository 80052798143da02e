// Removes the marker and the spacer, gives the page its scroll events back and shows its top.
() => {
    const marker = document.getElementById('orbisk-capture-marker');
    if (marker)
        marker.remove();
    const state = window.orbiskCapture;
    if (state && state.spacer) {
        state.spacer.remove();
        state.spacer = null;
        state.scrollTo(0);
        window.removeEventListener('scroll', state.quiet, true);
    }
    return true;
}
