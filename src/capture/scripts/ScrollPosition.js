// Where the window is scrolled to, and whether the page is taller than the window.
() => {
    const root = document.scrollingElement || document.documentElement;
    return {x: window.scrollX, y: window.scrollY, scrolls: root.scrollHeight > window.innerHeight};
}
