// Runs the user's code, made into the function code in the page's own world, and follows the
// promise it gives under window[run.key], for CodeSettled to ask about; what it throws or rejects
// with is told as the page words it.
(run, code) => {
    const describe = error =>
        error instanceof Error ? `${error.name}: ${error.message}` : String(error);
    let value;
    try {
        value = code();
    } catch (error) {
        return {error: describe(error)};
    }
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
