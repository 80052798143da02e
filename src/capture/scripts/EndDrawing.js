// Removes the marker and puts the body back where the page had it.
saved => {
    const marker = document.getElementById('orbisk-capture-marker');
    if (marker)
        marker.remove();
    const body = document.body;
    const [, value, priority] = saved.body.find(([name]) => name === 'transform');
    if (body && value)
        body.style.setProperty('transform', value, priority);
    else if (body)
        body.style.removeProperty('transform');
    return true;
}
