// Runs the user's code in the page's own world, as a script of its own (its statements, the
// value of the last one). A promise it gives is followed under window[run.key], for CodeSettled to
// ask about; what it throws is told as the page words it.
run => {
    const describe = error =>
        error instanceof Error ? `${error.name}: ${error.message}` : String(error);
    let value;
    try {
        value = (0, eval)(run.code);
    } catch (error) {
        return {error: describe(error)};
    }
    if (!value || typeof value.then !== 'function')
        return {pending: false};
    const state = window[run.key] = {pending: true};
    Promise.resolve(value).then(
        () => {
            state.pending = false;
        },
        error => {
            state.pending = false;
            state.error = describe(error);
        });
    return {pending: true};
}
