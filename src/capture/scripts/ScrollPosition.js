// Where the window is scrolled to, whether the page is taller than the window, and whether it
// has elements the engine loads only as they come into view (lazy images and frames) or frames,
// whose own scripts may watch them come into view.
() => {
    const root = document.scrollingElement || document.documentElement;
    const lazy = Array.from(document.querySelectorAll('img[loading], iframe[loading]'))
                     .some(element => element.getAttribute('loading').trim().toLowerCase() === 'lazy');
    return {
        x: window.scrollX,
        y: window.scrollY,
        scrolls: root.scrollHeight > window.innerHeight,
        loadsLate: lazy || document.querySelector('iframe, frame, object, embed') !== null
    };
}
