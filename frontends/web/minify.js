'use strict';
// Writes a script without comments and white space, its local names shortened (terser,
// without rewriting its statements): the page's download is most of its start-up time.
// Names at the top level stay, for the page's scripts see each other's.
//   node minify.js IN.js OUT.js
const fs = require('node:fs');
const { minify } = require('terser');

const [input, output] = process.argv.slice(2);
minify(fs.readFileSync(input, 'utf8'), { compress: false, mangle: true, ecma: 2020 })
  .then((result) => fs.writeFileSync(output, result.code))
  .catch((error) => {
    console.error(`${input}: ${error.message}`);
    process.exit(1);
  });
