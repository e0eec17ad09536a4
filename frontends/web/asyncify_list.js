'use strict';
// Asyncify has to instrument every function that may be on the stack when the PC waits for
// the browser, and each one it instruments costs size and speed. This names exactly those:
// the functions that can reach a waiting import (the driver's web_sleep, the file system's
// fd_sync: every JavaScript import that suspends through Asyncify) through
//   - direct calls,
//   - calls through JavaScript for exceptions (invoke_*): their first argument is the table
//     index of the callee, mostly a constant; otherwise every table function of the
//     callee's signature,
//   - calls through a pointer (call_indirect) in a body that merged functions share: the
//     functions whose table indices its callers pass,
//   - virtual calls (the table index loaded from the object's vtable): the functions of
//     that type at that offset into a vtable,
//   - other calls through a pointer (call_indirect): every table function of that type whose
//     index the program can hold: one that stands in the data (vtables, tables of
//     functions) or as a constant in the code other than an invoke_'s first argument. A
//     function that is in the table only for invoke_ calls is never called through a pointer
//     but from the functions between an invoke_ call and its callee (dynCall_ for the
//     JavaScript side, legalfunc$invoke_ for 64-bit arguments).
// It reads a first link made the same way but with Asyncify instrumenting nothing: its
// text form from wasm-dis, its names from the symbol map, its imports from its JavaScript.
// That module is the one Asyncify sees (it runs after the size optimisations), so its names
// are the ones the list has to match.
//   node asyncify_list.js PROBE.wat PROBE.js.symbols PROBE.js ONLY.json
const fs = require('node:fs');

const [watFile, symbolFile, jsFile, onlyFile] = process.argv.slice(2);
const unescape = (name) => name.replace(/\\([0-9a-f]{2})/g, (_, hex) => String.fromCharCode(parseInt(hex, 16)));

// The symbol map counts imported functions first; wasm-dis numbers the module's own.
const names = new Map();
for (const line of fs.readFileSync(symbolFile, 'utf8').split('\n')) {
  const colon = line.indexOf(':');
  if (colon > 0) names.set(Number(line.slice(0, colon)), unescape(line.slice(colon + 1)));
}
const wat = fs.readFileSync(watFile, 'utf8').split('\n');
const imported = wat.filter((line) => /^ \(import .*\(func /.test(line)).length;
const indexOf = (ref) => (ref.startsWith('fimport$') ? Number(ref.slice(8)) : Number(ref) + imported);

// A function's signature as wasm-dis names types: "i32_i32_=>_none".
function signature(header) {
  const params = [...header.matchAll(/\(param ((?:\$\S+ )?[^)]*)\)/g)].flatMap((m) => m[1].split(' ').filter((t) => !t.startsWith('$')));
  const result = /\(result ([^)]*)\)/.exec(header);
  return `${params.length ? params.join('_') : 'none'}_=>_${result ? result[1].split(' ').join('_') : 'none'}`;
}
// The callee's signature that an invoke_ import's name spells: invoke_vij calls a void(i32, i64).
const letters = { v: 'none', i: 'i32', j: 'i64', f: 'f32', d: 'f64' };
function invokedSignature(name) {
  const m = /^(?:legalimport\$|legalfunc\$)?invoke_([vijfd]+)$/.exec(name);
  if (!m) return null;
  const [result, ...params] = [...m[1]].map((c) => letters[c]);
  return `${params.length ? params.join('_') : 'none'}_=>_${result}`;
}

const signatureOf = new Map(); // function index -> signature
const table = []; // table slot -> function index
const calls = new Map(); // caller -> Set of callees (direct, and through invoke_ with a constant)
const indirectTypes = new Map(); // caller -> Set of signatures it calls through a pointer
const constantArguments = new Map(); // callee -> constants its callers pass
const addTo = (map, key, value) => {
  if (!map.has(key)) map.set(key, new Set());
  map.get(key).add(value);
};
// Constants the code holds, but for invoke_'s table indices (line -> how many to skip).
const constants = new Set();
const invokeIndexLines = new Map();
// The data, to find the table indices that it holds.
const data = [];
const watString = (text) => {
  const bytes = [];
  for (let k = 0; k < text.length; k++) {
    if (text[k] !== '\\') bytes.push(text.charCodeAt(k));
    else if (/[0-9a-f]{2}/.test(text.slice(k + 1, k + 3))) bytes.push(parseInt(text.slice(k + 1, (k += 2) + 1), 16));
    else bytes.push({ n: 10, t: 9, r: 13 }[text[++k]] ?? text.charCodeAt(k));
  }
  return bytes;
};
// A call through a pointer whose table index is loaded from where another load points
// (a virtual call: the slot at an offset into the object's vtable): that offset, else null.
const depthOf = (k) => wat[k].search(/\S/);
function virtualCallOffset(i) {
  const depth = depthOf(i);
  let last = -1;
  for (let k = i + 1; k < wat.length && depthOf(k) > depth; k++) if (depthOf(k) === depth + 1 && wat[k][depth + 1] === '(') last = k;
  if (last < 0) return null;
  const outer = /^\s*\(i32\.load(?: offset=(\d+))?(?: align=\d+)?$/.exec(wat[last]);
  if (!outer || !/^\s*\(i32\.load\b/.test(wat[last + 1] || '') || depthOf(last + 1) !== depth + 2) return null;
  return Number(outer[1] || 0);
}
const virtualCalls = new Map(); // caller -> Set of "signature offset" of its virtual calls
let current = null;
for (let i = 0; i < wat.length; i++) {
  const line = wat[i];
  const importHead = /^ \(import .*\(func \$fimport\$(\d+)(.*)$/.exec(line);
  if (importHead) {
    signatureOf.set(Number(importHead[1]), signature(importHead[2]));
    continue;
  }
  const head = /^ \(func \$(\d+)(.*)$/.exec(line);
  if (head) {
    current = Number(head[1]) + imported;
    signatureOf.set(current, signature(head[2]));
    continue;
  }
  const elem = /^ \(elem \(i32\.const (\d+)\)(.*)\)$/.exec(line);
  if (elem) {
    let slot = Number(elem[1]);
    for (const ref of elem[2].matchAll(/\$(\S+)/g)) table[slot++] = indexOf(ref[1]);
    continue;
  }
  const segment = /^ \(data \(i32\.const (\d+)\) "(.*)"\)$/.exec(line);
  if (segment) {
    data.push([Number(segment[1]), watString(segment[2])]);
    continue;
  }
  let skip = invokeIndexLines.get(i) || 0;
  for (const m of line.matchAll(/\(i32\.const (-?\d+)\)/g)) {
    if (skip > 0) skip--;
    else constants.add(Number(m[1]));
  }
  if (line.startsWith(' (')) current = null;
  if (current === null) continue;
  const indirect = /\(call_indirect (?:\$\S+ )?\(type \$([^)]+)\)/.exec(line);
  if (indirect) {
    const offset = virtualCallOffset(i);
    if (offset === null) addTo(indirectTypes, current, indirect[1]);
    else addTo(virtualCalls, current, `${indirect[1]} ${offset}`);
  }
  for (const m of line.matchAll(/\(call \$(fimport\$\d+|\d+)\b(.*)/g)) {
    const callee = indexOf(m[1]);
    // A wrapper of an invoke_ import leads where its table index does (below): the wrapper
    // waits when any of its callees can, but its callers only when theirs can.
    if (!(names.get(callee) || '').startsWith('legalfunc$invoke_')) addTo(calls, current, callee);
    // The constants among its operands (one indentation deeper, each on a line of its own).
    const depth = line.search(/\S/);
    for (let k = i + 1; k < wat.length && wat[k].search(/\S/) > depth; k++) {
      const operand = /^(\s*)\(i32\.const (\d+)\)/.exec(wat[k]);
      if (operand && operand[1].length === depth + 1) addTo(constantArguments, callee, Number(operand[2]));
    }
    const invoked = invokedSignature(names.get(callee) || '');
    if (invoked === null) continue;
    // The table index is the first operand, on the same line or the next.
    const sameLine = m[2].trim() !== '';
    const operand = /^\s*\(i32\.const (\d+)\)/.exec(sameLine ? m[2] : wat[i + 1] || '');
    if (operand && table[Number(operand[1])] !== undefined) {
      addTo(calls, current, table[Number(operand[1])]);
      if (!sameLine) invokeIndexLines.set(i + 1, 1);
      else throw new Error(`${watFile}:${i + 1}: an invoke_ call on one line`);
    } else {
      addTo(indirectTypes, current, invoked);
    }
  }
}
if (!table.length) throw new Error(`${watFile}: no function table found`);

// Table slots the program holds somewhere: aligned words of the data, constants in the code.
const held = new Set(constants);
const end = Math.max(...data.map(([at, bytes]) => at + bytes.length));
const memory = new Uint8Array(end + 4);
for (const [at, bytes] of data) memory.set(bytes, at);
const words = new DataView(memory.buffer);
const dataWords = new Set();
for (let at = 0; at + 4 <= end; at += 4) dataWords.add(words.getInt32(at, true));
for (const word of dataWords) held.add(word);

// A virtual call's slot at an offset: what stands there from any address the program holds
// (a vtable's address is stored into each object by its constructor, or stands in the
// data). This takes it that the program keeps no tables of function pointers outside the
// data (its pointers to functions are program entries and callbacks, held in variables).
const dataStart = Math.min(...data.map(([at]) => at));
const addresses = [...new Set([...constants, ...dataWords])].filter((a) => a >= dataStart && a % 4 === 0 && a < end);
const atOffset = new Map(); // offset -> Set of slots
function slotsAt(offset) {
  if (!atOffset.has(offset)) {
    const slots = new Set();
    for (const a of addresses) if (a + offset + 4 <= end) slots.add(words.getInt32(a + offset, true));
    atOffset.set(offset, slots);
  }
  return atOffset.get(offset);
}

const ofType = new Map(); // signature -> table functions of it that the program holds
const anyOfType = new Map(); // signature -> every table function of it
const slotsOf = new Map(); // table function -> its slots
table.forEach((f, slot) => {
  if (f === undefined) return;
  addTo(slotsOf, f, slot);
  if (held.has(slot)) addTo(ofType, signatureOf.get(f), f);
  addTo(anyOfType, signatureOf.get(f), f);
});

// The C and C++ libraries call through pointers only into themselves (their own virtual
// functions, FILE's and the locale's), but for std::function, which calls what it holds;
// no class of the collection derives from one of theirs but for exceptions (whose
// functions never wait). So a library function's call through a pointer goes to the
// library's table functions only.
const library = (name) => !name.includes('::') ? name !== 'main' : /^(std::|void std::|bool std::|int std::|unsigned |char |long |decltype|__cxxabiv1|non-virtual thunk to std|virtual thunk to std)/.test(name);
// std::function's calls of what it holds: they go anywhere.
const functionCall = /(__value_func|function)<.*>::operator\(\)\(/;
const heldByLibrary = new Map();
for (const [type, functions] of ofType) {
  for (const f of functions) {
    const name = names.get(f) || '';
    if (library(name) && !/^std::__2::__function::__func</.test(name) && !functionCall.test(name)) addTo(heldByLibrary, type, f);
  }
}

// Every function's callees, then backwards from the waits.
const callersOf = new Map();
for (const index of signatureOf.keys()) {
  const callees = new Set(calls.get(index) || []);
  const name = names.get(index) || '';
  const types = indirectTypes.get(index) || new Set();
  if (name.startsWith('byn$mgfn-shared$')) {
    // A body shared by merged functions calls what differed between them through a pointer
    // that their thunks pass as a constant.
    for (const slot of constantArguments.get(index) || []) {
      if (table[slot] !== undefined && types.has(signatureOf.get(table[slot]))) callees.add(table[slot]);
    }
    types.clear();
  }
  const libraryCall = library(name) && !functionCall.test(name);
  // JavaScript's calls for invoke_ go to any table function (the dynCall_ functions), as do the
  // wrappers of invoke_ imports with 64-bit arguments (legalfunc$invoke_).
  const anywhere = /^(legalstub\$dynCall_|dynCall_|legalfunc\$invoke_)/.test(name);
  const targets = anywhere ? anyOfType : libraryCall ? heldByLibrary : ofType;
  for (const type of types) for (const f of targets.get(type) || []) callees.add(f);
  for (const call of virtualCalls.get(index) || []) {
    const [type, offset] = call.split(' ');
    const slots = slotsAt(Number(offset));
    for (const f of targets.get(type) || []) if (anywhere || [...slotsOf.get(f)].some((slot) => slots.has(slot))) callees.add(f);
  }
  for (const callee of callees) addTo(callersOf, callee, index);
}
// The imports that wait: JavaScript functions that suspend through Asyncify.
const js = fs.readFileSync(jsFile, 'utf8');
const suspending = new Set();
const definitions = [...js.matchAll(/function ([A-Za-z_$][\w$]*)\(/g)];
definitions.forEach((m, k) => {
  const body = js.slice(m.index, k + 1 < definitions.length ? definitions[k + 1].index : js.length);
  if (/Asyncify\.handle(Async|Sleep)\(/.test(body)) suspending.add(m[1]);
});
const libraryArg = /asmLibraryArg=\{([^}]*)\}/.exec(js);
if (!libraryArg) throw new Error(`${jsFile}: no import object found`);
const importFunction = new Map(); // import's field name -> JavaScript function
for (const m of libraryArg[1].matchAll(/"?([\w$]+)"?:([\w$]+)/g)) importFunction.set(m[1], m[2]);
const waits = [];
for (const line of wat) {
  const m = /^ \(import "[^"]*" "([^"]*)" \(func \$fimport\$(\d+)/.exec(line);
  if (m && suspending.has(importFunction.get(m[1]))) waits.push(Number(m[2]));
}
if (!waits.some((index) => names.get(index) === 'web_sleep')) throw new Error(`${jsFile}: the waiting import web_sleep is not there`);
const mayWait = new Set();
const because = new Map(); // a function that may wait -> the callee through which it does
const queue = [...waits];
while (queue.length) {
  const callee = queue.pop();
  for (const caller of callersOf.get(callee) || []) {
    if (!mayWait.has(caller)) {
      mayWait.add(caller);
      because.set(caller, callee);
      queue.push(caller);
    }
  }
}
if (![...mayWait].some((index) => names.get(index) === 'main')) throw new Error(`${watFile}: main does not reach a wait`);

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

// A function's name as it is, where the list can hold it: lists are split at commas outside
// brackets, so a name with an unpaired bracket (operator<, operator->) is cut at its
// parameters and ends in a wildcard (overloads share it: instrumenting one more costs little).
function paired(name) {
  const open = { '(': ')', '<': '>', '[': ']' };
  const stack = [];
  for (const c of name) {
    if (open[c]) stack.push(open[c]);
    else if (c === ')' || c === '>' || c === ']') if (stack.pop() !== c) return false;
  }
  return stack.length === 0;
}
// Emscripten reads a '.' in the list as a space: a wildcard stands for it.
function pattern(name) {
  if (paired(name)) return name.replaceAll('.', '*');
  const bare = name.replaceAll('(anonymous namespace)::', '*');
  const paren = topLevelParen(bare);
  return (paren < 0 ? bare : `${bare.slice(0, paren)}*`).replaceAll('.', '*');
}
const only = new Set([...mayWait].map((index) => pattern(names.get(index))));
fs.writeFileSync(onlyFile, JSON.stringify([...only].sort(), null, 1) + '\n');
console.log(`asyncify_list: ${mayWait.size} of ${signatureOf.size - imported} functions may wait (on ${waits.map((i) => names.get(i)).join(', ')})`);
// ASYNCIFY_LIST_WHY=NAME prints the calls through which functions named so may wait.
if (process.env.ASYNCIFY_LIST_WHY) {
  for (const index of mayWait) {
    if (!names.get(index).includes(process.env.ASYNCIFY_LIST_WHY)) continue;
    const chain = [];
    for (let f = index; f !== undefined; f = because.get(f)) chain.push(names.get(f));
    console.log(chain.join('\n  -> '));
  }
}
