// How the user's code reads, checked here rather than in the page's own world, whose
// Content-Security-Policy may forbid making functions of text: as an expression, whose value the
// function gives back, or else as statements, the body of a function (an async one when asked).
// What the page's engine says of code that is neither comes back as the error.
check => {
    try {
        new Function(`return (\n${check.code}\n);`);
        return {form: 'expression'};
    } catch (error) {
        // Not an expression: statements, perhaps.
    }
    const AsyncFunction = Object.getPrototypeOf(async function() {}).constructor;
    try {
        check.async ? new AsyncFunction(check.code) : new Function(check.code);
        return {form: 'statements'};
    } catch (error) {
        return {error: error instanceof Error ? `${error.name}: ${error.message}` : String(error)};
    }
}
