// Whether the user's expression is true now in the page's own world; what it throws is told as
// the page words it.
check => {
    try {
        return {value: !!(0, eval)(check.code)};
    } catch (error) {
        return {error: error instanceof Error ? `${error.name}: ${error.message}` : String(error)};
    }
}
