// Whether the user's expression, made into the function expression in the page's own world, is
// true now; what it throws is told as the page words it.
(check, expression) => {
    try {
        return {value: !!expression()};
    } catch (error) {
        return {error: error instanceof Error ? `${error.name}: ${error.message}` : String(error)};
    }
}
