// The page's words for a selector it cannot read; empty when it can.
selector => {
    try {
        document.querySelector(selector);
        return '';
    } catch (error) {
        return error instanceof Error ? `${error.name}: ${error.message}` : String(error);
    }
}
