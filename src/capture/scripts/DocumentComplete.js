// Fulfilled once the document and everything it loads are complete.
() => {
    return new Promise(resolve => {
        const check = () => {
            if (document.readyState === 'complete') {
                document.removeEventListener('readystatechange', check);
                resolve(true);
            }
        };
        document.addEventListener('readystatechange', check);
        check();
    });
}
