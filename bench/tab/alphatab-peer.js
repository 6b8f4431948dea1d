// Times the peer reader (npm @coderline/alphatab, ScoreLoader.loadScoreFromBytes) on the same files as
// zorv-bench-tab, for the speed ratio. It is measured, never used by the product. Install it outside
// the repository (or into the git-ignored bench/tab/peer/) and pass its folder:
//   npm install --prefix <folder> @coderline/alphatab
//   node alphatab-peer.js <folder>/node_modules/@coderline/alphatab RUNS FILE...
// Prints one line per file: seconds (median of RUNS warm runs), tab, path; then "total <seconds>".
'use strict';
const fs = require('fs');
const [, , modulePath, runsText, ...files] = process.argv;
const alphaTab = require(modulePath);
const runs = Number(runsText) || 50;

const settings = new alphaTab.Settings();
settings.importer.encoding = 'windows-1252'; // Guitar Pro 3-5 texts are not UTF-8
alphaTab.Logger.logLevel = alphaTab.LogLevel.None;

function median(values) {
    const sorted = values.slice().sort((a, b) => a - b);
    return sorted[Math.floor(sorted.length / 2)];
}

let total = 0;
for (const file of files) {
    const bytes = new Uint8Array(fs.readFileSync(file));
    for (let i = 0; i < 5; ++i) alphaTab.importer.ScoreLoader.loadScoreFromBytes(bytes, settings);
    const times = [];
    for (let i = 0; i < runs; ++i) {
        const start = process.hrtime.bigint();
        alphaTab.importer.ScoreLoader.loadScoreFromBytes(bytes, settings);
        times.push(Number(process.hrtime.bigint() - start) / 1e9);
    }
    const m = median(times);
    total += m;
    console.log(`${m.toExponential(4)}\t${file}`);
}
console.log(`total ${total.toExponential(4)}`);
