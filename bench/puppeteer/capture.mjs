// Puppeteer as a peer of orbisk --capture: one browser (Debian's Chromium), whole-page PNGs of
// the addresses given, at most JOBS pages open at a time, each a view WIDTH x 768 pixels.
//   node capture.mjs --width 1200 ADDRESS FILE.png
//   node capture.mjs --width 1200 --jobs 2 --input LIST --output-dir DIR
// Exits 1 when a page could not be captured, after the others.
import fs from 'node:fs';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

const args = process.argv.slice(2);
const option = (name, fallback) => {
    const at = args.indexOf(name);
    if (at < 0)
        return fallback;
    const [, value] = args.splice(at, 2);
    return value;
};
const width = Number(option('--width', '1200'));
const jobs = Number(option('--jobs', '1'));
const input = option('--input', '');
const folder = option('--output-dir', '');
const work = input ?
    fs.readFileSync(input, 'utf8').split('\n').filter(line => line.trim()).map((address, i) => ({
        address,
        file: path.join(folder, `page-${i + 1}.png`)
    })) :
    [{address: args[0], file: args[1]}];

const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: [
        ...(process.getuid() === 0 ? ['--no-sandbox'] : []), '--disable-gpu', '--hide-scrollbars',
        '--no-first-run', '--disable-background-networking', '--disable-component-update',
        '--disable-sync'
    ],
});
let failed = 0;
const captureNext = async () => {
    const page = await browser.newPage();
    await page.setViewport({width, height: 768});
    for (let item; (item = work.shift());) {
        try {
            await page.goto(item.address, {waitUntil: 'load', timeout: 120000});
            await page.screenshot({path: item.file, fullPage: true, type: 'png'});
        } catch (e) {
            ++failed;
            console.error(`${item.address}: ${e.message}`);
        }
    }
    await page.close();
};
try {
    await Promise.all(Array.from({length: Math.max(1, jobs)}, captureNext));
} finally {
    await browser.close();
}
process.exit(failed ? 1 : 0);
