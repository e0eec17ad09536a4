'use strict';
// Asyncify needs to know every function that may be on the stack when the PC waits for the
// browser. Direct calls it follows itself; calls through a pointer (virtual functions,
// std::function, program entries) it is told of here: every function of the collection
// that calls through a pointer, from a first link's text form (wasm-dis with names). The
// C and C++ libraries' own indirect calls (streams, locales, printf) never lead to a wait.
//   node asyncify_list.js PROBE.wat LIST.json
const fs = require('node:fs');

const [watFile, symbolFile, addFile, removeFile] = process.argv.slice(2);
const unescape = (name) => name.replace(/\\([0-9a-f]{2})/g, (_, hex) => String.fromCharCode(parseInt(hex, 16)));
const libraries = /^(std::|void std::|bool std::|int std::|unsigned |char |long |decltype|__cxxabiv1|non-virtual thunk to std|virtual thunk to std)/;

// The symbol map counts imported functions first; wasm-dis numbers the module's own.
const names = new Map();
for (const line of fs.readFileSync(symbolFile, 'utf8').split('\n')) {
  const colon = line.indexOf(':');
  if (colon > 0) names.set(Number(line.slice(0, colon)), unescape(line.slice(colon + 1)));
}
const wat = fs.readFileSync(watFile, 'utf8').split('\n');
const imported = wat.filter((line) => /^ \(import .*\(func /.test(line)).length;
// Where the parameters begin: the first '(' outside template brackets.
function topLevelParen(name) {
  let depth = 0;
  for (let i = 0; i < name.length; i++) {
    if (name[i] === '<') depth++;
    else if (name[i] === '>') depth--;
    else if (name[i] === '(' && depth === 0) return i;
  }
  return -1;
}

const callers = new Set();
let current = null;
for (const line of wat) {
  const head = /^ \(func \$(\d+) /.exec(line);
  if (head) current = names.get(Number(head[1]) + imported);
  else if (line.startsWith(' (func ')) current = null;
  else if (current && line.includes('call_indirect')) callers.add(current);
}

// std::function's calls, and the classes that hand control to the frontend.
const patterns = new Set(['std::__2::__function::*', 'std::__2::function*', 'pc::Machine::*', 'realtime::*',
                          'host::*', 'web::*', 'legalstub$dynCall_*', 'dynCall_*']);
for (const name of callers) {
  const ours = name.includes('::') && !libraries.test(name);
  // Calls made for JavaScript (exceptions' invoke_ wrappers of 64-bit signatures).
  const stub = name.startsWith('legalstub$dynCall_') || name.startsWith('dynCall_');
  if (!ours && !stub && name !== 'main') continue;
  // The name up to its parameters, with a wildcard for an anonymous namespace: the lists
  // hold no commas or unpaired brackets. The wildcard also takes in the function's lambdas.
  const bare = name.replaceAll('(anonymous namespace)::', '*');
  const paren = topLevelParen(bare);
  patterns.add(paren < 0 ? bare : `${bare.slice(0, paren)}*`);
}
if (patterns.size < 10) throw new Error(`${watFile}: only ${patterns.size} functions call through pointers`);

// The library's functions by the name of their class or function template (the list has to
// stay short), but never a pattern that would also take in one of std::function's calls.
const calls = /__function|function<|invoke/;
const wildcard = (pattern) => new RegExp(`^${pattern.replace(/[.+?^${}()|[\]\\]/g, '\\$&').replaceAll('*', '.*')}$`);
const keep = [...names.values()].filter((name) => calls.test(name));
const library = new Set();
for (const name of names.values()) {
  if (!/^(std::|__cxxabiv1::)/.test(name) || calls.test(name)) continue;
  const paren = topLevelParen(name);
  const head = paren < 0 ? name : name.slice(0, paren);
  if (/ /.test(head.replace(/<.*>/g, ''))) continue; // begins with its return type
  const angle = head.indexOf('<');
  library.add(angle < 0 ? `${head}*` : `${head.slice(0, angle)}*`);
}
for (const pattern of library) {
  const match = wildcard(pattern);
  if (keep.some((name) => match.test(name))) library.delete(pattern);
}
fs.writeFileSync(addFile, JSON.stringify([...patterns].sort(), null, 1) + '\n');
fs.writeFileSync(removeFile, JSON.stringify([...library].sort(), null, 1) + '\n');
