// Puts back the lazy loading LoadDeferredContent switched off.
() => {
    for (const [element, value] of window.orbiskLoading || [])
        element.setAttribute('loading', value);
    window.orbiskLoading = [];
    return true;
}
