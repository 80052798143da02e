// Whether the promise RunCode followed under window[key] has settled, and how; forgotten once it
// has.
key => {
    const state = window[key];
    if (!state)
        return {pending: false};
    if (!state.pending)
        delete window[key];
    return {pending: state.pending, error: state.error};
}
