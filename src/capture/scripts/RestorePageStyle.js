// Puts back the inline values and the scroll position ChangePageStyle saved.
saved => {
    const body = document.body;
    const root = body && body.parentElement;
    const put = (el, values) => values.forEach(([name, value, priority]) => {
        if (value)
            el.style.setProperty(name, value, priority);
        else
            el.style.removeProperty(name);
    });
    if (body)
        put(body, saved.body);
    if (root)
        put(root, saved.root);
    window.scrollTo(saved.x, saved.y);
    return true;
}
