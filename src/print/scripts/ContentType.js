// The document's MIME type, which tells an HTML document from an image shown alone.
() => {
    return document.contentType;
}
