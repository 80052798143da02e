// Holds the page, now in the enlarged view, to the layout ChangePageStyle noted at the window's
// size. When it noted only a few elements, answers whether the page kept its layout, asking for
// every element to be noted when it did not. Otherwise an element whose size changed (lengths
// in vh, percentages of a root as tall as the window) is given the size it had there; once sizes
// hold, an element placed from the window's bottom edge is moved back to where it stood. Each
// round reads every element before it changes any, so that the page is laid out once a round.
// Answers the size of the document so held (the size expected tells a page that fits the view
// from one that grew), and how many elements had to be held.
expected => {
    const state = window.orbiskCapture;
    if (!state || !state.layout)
        return null;
    state.scrollTo(0);
    const {elements, sizes, every} = state.layout;
    if (!every) {
        // Only a few elements were noted: any change, and the page is to be noted whole.
        const same = elements.every((element, i) => {
            const box = element.getBoundingClientRect();
            return Math.abs(box.width - sizes[i * 3]) <= 0.5 &&
                Math.abs(box.height - sizes[i * 3 + 1]) <= 0.5 &&
                Math.abs(box.top - sizes[i * 3 + 2]) <= 0.5;
        });
        const size = state.measure(expected);
        if (same && size.width === expected.width && size.height === expected.height) {
            state.boxes = state.boxSizes();
            return Object.assign(size, {held: 0});
        }
        return Object.assign(size, {noteEvery: true});
    }
    const blockish = style => style.display !== 'inline' && style.display !== 'contents';
    let held = 0;
    for (let round = 0; round < 4; ++round) {
        const resized = [];
        const moved = [];
        elements.forEach((element, i) => {
            if (!element.isConnected)
                return;
            const box = element.getBoundingClientRect();
            const width = sizes[i * 3];
            const height = sizes[i * 3 + 1];
            if (Math.abs(box.width - width) > 0.5 || Math.abs(box.height - height) > 0.5)
                resized.push([element, box, width, height]);
            else if (Math.abs(box.top - sizes[i * 3 + 2]) > 0.5)
                moved.push([element, box.top - sizes[i * 3 + 2]]);
        });
        const changes = [];
        for (const [element, box, width, height] of resized) {
            const style = getComputedStyle(element);
            if (!blockish(style))
                continue;
            // The layout size, without the scale of any transform the element has.
            const scaleX = box.width > 0 ? element.offsetWidth / box.width : 1;
            const scaleY = box.height > 0 ? element.offsetHeight / box.height : 1;
            const values = {'box-sizing': 'border-box'};
            if (Math.abs(box.height - height) > 0.5) {
                Object.assign(values, {
                    'height': height * scaleY + 'px',
                    'min-height': '0px',
                    'max-height': 'none',
                    'flex-grow': '0',
                    'flex-shrink': '0',
                    'flex-basis': 'auto'
                });
            }
            if (Math.abs(box.width - width) > 0.5) {
                Object.assign(values,
                              {'width': width * scaleX + 'px', 'min-width': '0px', 'max-width': 'none'});
            }
            changes.push([element, values]);
        }
        // Most moves follow from the sizes: an element is moved only once every size is held,
        // and not when an element around it moves it.
        const movers = [];
        for (const [element, shift] of changes.length > 0 ? [] : moved) {
            const style = getComputedStyle(element);
            if ((style.position !== 'absolute' && style.position !== 'fixed') ||
                movers.some(mover => mover.contains(element)))
                continue;
            movers.push(element);
            changes.push([element, {top: (parseFloat(style.top) || 0) - shift + 'px', bottom: 'auto'}]);
        }
        if (changes.length === 0)
            break;
        for (const [element, values] of changes)
            state.hold(element, values);
        held += changes.length;
    }
    state.boxes = state.boxSizes();
    return Object.assign(state.measure(expected), {held});
}
