// Scrolls the window to the position given, at once whatever scrolling the page asks for.
position => {
    window.scrollTo({left: position.x, top: position.y, behavior: 'instant'});
    return true;
}
