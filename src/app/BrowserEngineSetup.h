#pragma once

// Settings the browser engine reads once, before the application object exists.
void PrepareBrowserEngine();
