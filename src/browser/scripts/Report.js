// Reports the value of the promise (or plain value) it is handed through the console, under the
// caller's key; the value goes as a one-element JSON array so that any JSON value survives.
report => {
    return answer => {
        Promise.resolve(answer).then(
            value =>
                console.debug(report.key + JSON.stringify([value === undefined ? null : value])));
        return true;
    };
}
