// Hides the elements the selectors match, and those that match later, with a style sheet of its
// own at the end of the head, each rule important so that the page's own rules cannot show them.
// Each selector is a rule of its own, so that none can run into the next; the page's words for
// one it cannot read come back with it, and nothing is hidden then.
selectors => {
    // A page prepared again (one that went on to another address within its document) keeps one.
    document.getElementById('orbisk-capture-hide')?.remove();
    const style = document.createElement('style');
    style.id = 'orbisk-capture-hide';
    (document.head || document.documentElement).appendChild(style);
    for (const selector of selectors) {
        try {
            style.sheet.insertRule(`${selector} { visibility: hidden !important; }`,
                                   style.sheet.cssRules.length);
        } catch (error) {
            style.remove();
            return {selector, error: error instanceof Error ? `${error.name}: ${error.message}` : String(error)};
        }
    }
    return {};
}
