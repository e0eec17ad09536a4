'use strict';
// Asyncify has to instrument every function that may be on the stack when the PC waits for
// the browser. It finds the callers of the waiting imports itself, but it is not to assume
// that every call through a pointer may wait (that would take in all of the C++ library's
// streams and locales). So the calls through pointers of the collection's own code
// (virtual functions, std::function, program entries) are named here, with all their
// direct callers, from a first link made the same way without Asyncify: its text form from
// wasm-dis, its names from the symbol map. The C++ library's own functions never wait
// (but for std::function's calls): they are listed to be left alone, although exceptions
// make them call through JavaScript.
//   node asyncify_list.js PROBE.wat PROBE.js.symbols ADD.json REMOVE.json
const fs = require('node:fs');

const [watFile, symbolFile, addFile, removeFile] = process.argv.slice(2);
const unescape = (name) => name.replace(/\\([0-9a-f]{2})/g, (_, hex) => String.fromCharCode(parseInt(hex, 16)));
const library = /^(std::|void std::|bool std::|int std::|unsigned |char |long |decltype|__cxxabiv1|non-virtual thunk to std|virtual thunk to std)/;
// std::function's calls of what it holds.
const functionCall = /(__value_func|function)<.*>::operator\(\)\(/;

// The symbol map counts imported functions first; wasm-dis numbers the module's own.
const names = new Map();
for (const line of fs.readFileSync(symbolFile, 'utf8').split('\n')) {
  const colon = line.indexOf(':');
  if (colon > 0) names.set(Number(line.slice(0, colon)), unescape(line.slice(colon + 1)));
}
const wat = fs.readFileSync(watFile, 'utf8').split('\n');
const imported = wat.filter((line) => /^ \(import .*\(func /.test(line)).length;

// Each function's direct callees, and whether it calls through a pointer.
const callersOf = new Map(); // callee -> Set of callers
const indirect = new Set();
let current = null;
for (const line of wat) {
  const head = /^ \(func \$(\d+) /.exec(line);
  if (head) {
    current = Number(head[1]) + imported;
    continue;
  }
  if (line.startsWith(' (')) current = null;
  if (current === null) continue;
  if (line.includes('call_indirect')) indirect.add(current);
  for (const call of line.matchAll(/\(call \$(fimport\$)?(\d+)\b/g)) {
    const callee = Number(call[2]) + (call[1] ? 0 : imported);
    if (!callersOf.has(callee)) callersOf.set(callee, new Set());
    callersOf.get(callee).add(current);
  }
}

function seed(index) {
  const name = names.get(index) || '';
  if (!indirect.has(index)) return false;
  if (functionCall.test(name)) return true;
  // Calls made for JavaScript: exceptions' invoke_ wrappers of 64-bit signatures.
  if (name.startsWith('legalstub$dynCall_') || name.startsWith('dynCall_') || name === 'main') return true;
  return name.includes('::') && !library.test(name);
}

const instrument = new Set();
const queue = [];
for (const index of names.keys()) {
  if (index >= imported && seed(index)) {
    instrument.add(index);
    queue.push(index);
  }
}
while (queue.length) {
  for (const caller of callersOf.get(queue.pop()) || []) {
    if (!instrument.has(caller)) {
      instrument.add(caller);
      queue.push(caller);
    }
  }
}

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

// A name up to its parameters, with a wildcard for an anonymous namespace: the lists hold
// no commas outside brackets and nothing unpaired.
function pattern(name) {
  const bare = name.replaceAll('(anonymous namespace)::', '*');
  const paren = topLevelParen(bare);
  return paren < 0 ? bare : `${bare.slice(0, paren)}*`;
}
const add = new Set([...instrument].map((index) => pattern(names.get(index))));
if (add.size < 50) throw new Error(`${watFile}: only ${add.size} functions found that may wait`);

// The library's functions by the name of their class or function template (the list has to
// stay short), but never a pattern that also takes in a function that may wait. This takes
// it that no library algorithm, left out of line, calls back into code that waits (none
// does: callbacks that wait go through std::function).
const wildcard = (p) => new RegExp(`^${p.replace(/[.+?^${}()|[\]\\]/g, '\\$&').replaceAll('*', '.*')}$`);
const waiting = [...instrument].map((index) => names.get(index));
const remove = new Set();
for (const name of names.values()) {
  // Shared bodies of merged library functions are the library's too.
  const merged = /^byn\$mgfn-shared\$/.exec(name);
  const plain = merged ? name.slice(merged[0].length) : name;
  if (!/^(std::|__cxxabiv1::)/.test(plain) || functionCall.test(plain)) continue;
  const paren = topLevelParen(plain);
  const head = paren < 0 ? plain : plain.slice(0, paren);
  if (/ /.test(head.replace(/<.*>/g, ''))) continue; // begins with its return type
  const angle = head.indexOf('<');
  remove.add(`${merged ? merged[0] : ''}${angle < 0 ? head : head.slice(0, angle)}*`);
}
for (const p of remove) {
  const match = wildcard(p);
  if (waiting.some((name) => match.test(name)) || add.has(p)) remove.delete(p);
}

// What Asyncify will find may wait: the callers of waiting imports and of JavaScript calls
// (exceptions' invoke_), and of the functions above, but for those left alone. None of those
// left alone may call one of them directly: such a pattern is dropped after all.
for (;;) {
  const removers = [...remove].map(wildcard);
  const left = (index) => removers.some((r) => r.test(names.get(index) || ''));
  const mayWait = new Set(instrument);
  const spread = [...instrument];
  for (const [callee, callers] of callersOf) {
    if (callee >= imported || !/^(invoke_|__asyncjs__)/.test(names.get(callee) || '')) continue;
    for (const caller of callers) {
      if (!left(caller) && !mayWait.has(caller)) {
        mayWait.add(caller);
        spread.push(caller);
      }
    }
  }
  while (spread.length) {
    for (const caller of callersOf.get(spread.pop()) || []) {
      if (!left(caller) && !mayWait.has(caller)) {
        mayWait.add(caller);
        spread.push(caller);
      }
    }
  }
  const wrong = new Set();
  for (const index of mayWait) {
    for (const caller of callersOf.get(index) || []) {
      if (!left(caller)) continue;
      for (const p of remove) if (wildcard(p).test(names.get(caller))) wrong.add(p);
    }
  }
  if (!wrong.size) break;
  for (const p of wrong) remove.delete(p);
}
fs.writeFileSync(addFile, JSON.stringify([...add].sort(), null, 1) + '\n');
fs.writeFileSync(removeFile, JSON.stringify([...remove].sort(), null, 1) + '\n');
