// Runs in the page's own world: gives the page back the true viewport and its resize events.
() => {
    const release = window[Symbol.for('orbisk.viewport')];
    if (release)
        release();
    return true;
}
