// Lays the page out for its capture, at the window's size and scrolled to the top, and measures
// it. Every inline value the capture changes is kept (as a longhand with its priority) for
// RestorePageStyle; the state lives in this world's window.orbiskCapture, shared with the
// capture's later scripts.
//
// - Scrolling and borders are switched off. The window's overflow is hidden where the page has
//   it: on the body when the root leaves its overflow to the body, else on the root, so that the
//   body never becomes a box of its own and keeps its margins collapsing as in the window.
// - A page that does not scroll itself but scrolls one element covering most of the window (an
//   application's shell) has that element opened out to its whole content: it and the boxes
//   around it grow by what it held out of sight.
// - Elements fixed to the window are placed where they stand with the page at its top, and
//   sticky ones where they stand in the page, so that the capture shows each once; their
//   transitions are held, so that placing them sets none off. On a page that
//   scrolls, only the elements its style sheets may place are looked at, which is far quicker
//   than every element of a long page.
// - The layout is noted (notes.every: of every element), so that KeepLayout can hold the page to
//   it once the view is enlarged. Run again, it notes the layout anew.
notes => {
    const body = document.body;
    const root = body && body.parentElement;
    if (!body || !root)
        return null;
    if (window.orbiskCapture)
        return window.orbiskCapture.note(notes.every);

    const state = window.orbiskCapture = {
        changed: new Map(),
        scrolled: [],
        x: window.scrollX,
        y: window.scrollY,
    };
    // Sets inline values, keeping the ones they replace in saved (a map of element to longhands).
    const setter = saved => (element, values) => {
        let kept = saved.get(element);
        if (!kept)
            saved.set(element, kept = []);
        for (const name in values) {
            if (!kept.some(([keptName]) => keptName === name)) {
                kept.push([
                    name, element.style.getPropertyValue(name),
                    element.style.getPropertyPriority(name)
                ]);
            }
            element.style.setProperty(name, values[name], 'important');
        }
    };
    const putBack = saved => {
        for (const [element, values] of Array.from(saved).reverse()) {
            for (const [name, value, priority] of values) {
                if (value)
                    element.style.setProperty(name, value, priority);
                else
                    element.style.removeProperty(name);
            }
        }
        saved.clear();
    };
    state.set = setter(state.changed);
    // What KeepLayout holds comes apart from the rest, so that the layout can be noted again.
    state.held = new Map();
    state.hold = setter(state.held);
    state.putBack = () => {
        putBack(state.held);
        putBack(state.changed);
    };
    state.boxSizes = () => [root, body].map(element => element.getBoundingClientRect().height);
    state.scrollTo = top => window.scrollTo({left: 0, top, behavior: 'instant'});
    // The document's size: its scroll size, which is never less than the view's. In the enlarged
    // view a page no larger than the view only shows that it grew, by its root's box going past
    // the size expected of it.
    state.measure = expected => {
        const doc = document.documentElement;
        const scroller = document.scrollingElement || doc;
        const width = Math.ceil(Math.max(doc.scrollWidth, scroller.scrollWidth));
        const height = Math.ceil(Math.max(doc.scrollHeight, scroller.scrollHeight));
        if (!expected)
            return {width, height};
        const box = doc.getBoundingClientRect();
        const margin = getComputedStyle(doc);
        // At a fractional device pixel ratio a box 800 pixels wide reports 800.00006: less than a
        // layout unit (1/64 pixel) over a whole pixel is no pixel more.
        const whole = value => Math.ceil(value - 1 / 64);
        const bottom = whole(box.bottom + window.scrollY + (parseFloat(margin.marginBottom) || 0));
        const right = whole(box.right + window.scrollX + (parseFloat(margin.marginRight) || 0));
        return {
            width: width > window.innerWidth ? width : Math.max(expected.width, right),
            height: height > window.innerHeight ? height : Math.max(expected.height, bottom)
        };
    };
    const hidden = {'overflow-x': 'hidden', 'overflow-y': 'hidden'};
    const rootStyle = getComputedStyle(root);
    const windowTakesBodys = rootStyle.overflowX === 'visible' && rootStyle.overflowY === 'visible';
    state.set(windowTakesBodys ? body : root, hidden);
    const noBorder = {
        'border-top-style': 'none',
        'border-right-style': 'none',
        'border-bottom-style': 'none',
        'border-left-style': 'none'
    };
    state.set(body, noBorder);
    state.set(root, noBorder);
    // Snapping would move the bands' scroll positions to the page's snap points.
    state.set(root, {'scroll-snap-type': 'none'});
    state.scrollTo(0);

    const viewWidth = window.innerWidth;
    const viewHeight = window.innerHeight;
    const pageScrolls = state.measure().height > viewHeight + 1;
    // The elements the page's style sheets or inline styles may place; null when a sheet from
    // another site cannot be read, and every element has to be looked at.
    const mayBePlaced = () => {
        const found = new Set();
        const placing = value => value !== '' && value !== 'static' && value !== 'relative';
        const scan = rules => {
            for (const rule of rules) {
                if (rule.style && rule.selectorText && placing(rule.style.position)) {
                    try {
                        for (const element of document.querySelectorAll(rule.selectorText))
                            found.add(element);
                    } catch (e) {
                        // A selector of pseudo-elements: nothing to place.
                    }
                }
                if ((rule.cssRules && !scan(rule.cssRules)) ||
                    (rule.styleSheet && !scanSheet(rule.styleSheet)))
                    return false;
            }
            return true;
        };
        const scanSheet = sheet => {
            let rules;
            try {
                rules = sheet.cssRules;
            } catch (e) {
                return false;
            }
            return !rules || scan(rules);
        };
        const sheets = [...document.styleSheets, ...(document.adoptedStyleSheets || [])];
        if (!sheets.every(scanSheet))
            return null;
        for (const element of document.querySelectorAll('[style*="position"]'))
            found.add(element);
        return Array.from(found).sort(
            (a, b) => a.compareDocumentPosition(b) & Node.DOCUMENT_POSITION_FOLLOWING ? -1 : 1);
    };
    const fixed = [];
    const sticky = [];
    const placed = [];
    let shell = null;
    let shellArea = 0;
    const all = pageScrolls ? mayBePlaced() : null;
    for (const element of all || document.getElementsByTagName('*')) {
        const style = getComputedStyle(element);
        if (style.position === 'fixed')
            fixed.push(element);
        else if (style.position === 'sticky')
            sticky.push(element);
        else if (style.position === 'absolute')
            placed.push(element);
        if (!pageScrolls && (style.overflowY === 'auto' || style.overflowY === 'scroll') &&
            element.scrollHeight > element.clientHeight + 1) {
            const box = element.getBoundingClientRect();
            const seen = Math.max(0, Math.min(box.right, viewWidth) - Math.max(box.left, 0)) *
                Math.max(0, Math.min(box.bottom, viewHeight) - Math.max(box.top, 0));
            if (seen > shellArea) {
                shell = element;
                shellArea = seen;
            }
        }
    }

    const fixedSize = (height) => ({
        'height': height + 'px',
        'min-height': '0px',
        'max-height': 'none',
        'box-sizing': 'border-box',
        'flex-grow': '0',
        'flex-shrink': '0',
        'flex-basis': 'auto'
    });
    if (shell && shellArea >= viewWidth * viewHeight / 2) {
        state.scrolled.push([shell, shell.scrollTop, shell.scrollLeft]);
        const around = [];
        for (let box = shell.parentElement; box; box = box.parentElement)
            around.push([box, box.getBoundingClientRect().height]);
        state.set(shell, {'overflow-y': 'hidden'});
        shell.scrollTop = 0;
        const hiddenRows = shell.scrollHeight - shell.clientHeight;
        if (hiddenRows > 0) {
            state.set(shell, fixedSize(shell.getBoundingClientRect().height + hiddenRows));
            for (const [box, height] of around) {
                if (box.getBoundingClientRect().height < height + hiddenRows - 0.5)
                    state.set(box, fixedSize(height + hiddenRows));
            }
        }
    }

    // Fixed elements become placed and sticky ones relative, first at the offsets 0, then moved by
    // what that put them off their place. Elements inside another being placed move with it, so
    // they are placed after it, one at a time; the others together, the page laid out twice.
    const placing = [...fixed.map(element => [element, 'absolute']),
                     ...sticky.map(element => [element, 'relative'])]
                        .filter(([element]) => element.getClientRects().length > 0);
    const inner = ([element]) => placing.some(([other]) => other !== element && other.contains(element));
    const place = group => {
        const places = group.map(([element, position]) => {
            // Without its transitions: an element kept out of the window (a side menu at a
            // negative left) would otherwise slide in as its offsets change.
            const values = {
                position,
                top: '0px',
                left: '0px',
                bottom: 'auto',
                right: 'auto',
                'transition-property': 'none'
            };
            if (position === 'absolute') {
                Object.assign(values, fixedSize(element.offsetHeight), {
                    'width': element.offsetWidth + 'px',
                    'min-width': '0px',
                    'max-width': 'none'
                });
            }
            return [element, element.getBoundingClientRect(), values];
        });
        for (const [element, , values] of places)
            state.set(element, values);
        const moves = places.map(([element, box]) => {
            const moved = element.getBoundingClientRect();
            return [element, {top: (box.top - moved.top) + 'px', left: (box.left - moved.left) + 'px'}];
        });
        for (const [element, values] of moves)
            state.set(element, values);
    };
    place(placing.filter(entry => !inner(entry)));
    for (const entry of placing.filter(inner))
        place([entry]);

    // Notes the size and place of elements at the window's size, anything KeepLayout held let go
    // first: every element, or (the page's own layout being the same at any height in most
    // pages) only the root, the body and the placed elements, which show whether it is.
    state.note = every => {
        putBack(state.held);
        state.scrollTo(0);
        const elements = every ? Array.from(document.getElementsByTagName('*')) :
                                 [root, body, ...placed.filter(element => element.isConnected)];
        const sizes = new Float64Array(elements.length * 3);
        elements.forEach((element, i) => {
            const box = element.getBoundingClientRect();
            sizes[i * 3] = box.width;
            sizes[i * 3 + 1] = box.height;
            sizes[i * 3 + 2] = box.top;
        });
        state.layout = {elements, sizes, every};
        return state.measure();
    };
    return state.note(notes.every);
}
