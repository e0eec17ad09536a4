'use strict';
// The list of functions Asyncify instruments, made from a small module in wasm-dis's text
// form: every way to reach a wait is followed, and functions that cannot wait stay out.
const { test } = require('node:test');
const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const script = path.resolve(__dirname, '..', '..', 'frontends', 'web', 'asyncify_list.js');

// Imports 0-4, then the module's functions 5-... (wasm-dis numbers those from 0).
const names = [
  'web_sleep', '__wasi_fd_sync', 'invoke_vi', 'legalimport$invoke_vij', 'web_present',
  'main', // 5
  'game::Game::run()', // 6: called through invoke_vi with a constant
  'game::Game::draw()', // 7: in the table for invoke_ only, never waits
  'files::Store::save()', // 8: waits on fd_sync
  'game::Menu::pick(int)', // 9: a virtual call of type i32 -> none, the vtable's third slot
  'game::Step::run()', // 10: in a vtable (the data), waits
  'std::__2::thing::release()', // 11: the library calling through a pointer
  'legalfunc$invoke_vij', // 12
  'game::Clock::tick(long long)', // 13: called through legalfunc$invoke_vij, waits
  'game::Score::show()', // 14: calls the tick through it
  'byn$mgfn-shared$std::__2::other::call()', // 15: a shared body calling what its thunk passes
  'game::Thunk::call()', // 16: the thunk, passing Quiet
  'game::Quiet::run()', // 17: waits, reached only through the shared body
  'game::Idle::show()', // 18: never waits
  'game::Ask::ask()', // 19: calls through a pointer of type i32 -> i32: only Store::save has it, unheld
];
const wat = `(module
 (type $i32_=>_none (func (param i32)))
 (import "a" "a" (func $fimport$0 (param f64)))
 (import "a" "b" (func $fimport$1 (param i32) (result i32)))
 (import "a" "c" (func $fimport$2 (param i32 i32)))
 (import "a" "d" (func $fimport$3 (param i32 i32 i32 i32)))
 (import "a" "e" (func $fimport$4 (param i32)))
 (table $0 8 8 funcref)
 (elem (i32.const 1) $1 $2 $5 $8 $12 $3)
 (data (i32.const 1024) "\\00\\00\\00\\00\\00\\00\\00\\00\\03\\00\\00\\00")
 (func $0 (result i32)
  (i32.store
   (i32.const 4096)
   (i32.const 1024)
  )
  (call $fimport$2
   (i32.const 1)
   (i32.const 0)
  )
  (call $4
   (i32.const 7)
  )
  (i32.const 0)
 )
 (func $1 (param $0 i32)
  (call $fimport$0
   (f64.const 1)
  )
 )
 (func $2 (param $0 i32)
  (call $fimport$4
   (local.get $0)
  )
 )
 (func $3 (param $0 i32)
  (drop
   (call $fimport$1
    (local.get $0)
   )
  )
 )
 (func $4 (param $0 i32)
  (call_indirect (type $i32_=>_none)
   (local.get $0)
   (i32.load offset=8
    (i32.load
     (local.get $0)
    )
   )
  )
 )
 (func $5 (param $0 i32)
  (call $fimport$0
   (f64.const 2)
  )
 )
 (func $6 (param $0 i32)
  (call_indirect (type $i32_=>_none)
   (local.get $0)
   (i32.load
    (local.get $0)
   )
  )
 )
 (func $7 (param $0 i32) (param $1 i32) (param $2 i32)
  (call $fimport$3
   (local.get $0)
   (local.get $1)
   (local.get $2)
   (i32.const 0)
  )
 )
 (func $8 (param $0 i32) (param $1 i64)
  (call $fimport$0
   (f64.const 3)
  )
 )
 (func $9 (param $0 i32)
  (call $7
   (i32.const 4)
   (local.get $0)
   (i32.const 0)
  )
 )
 (func $10 (param $0 i32) (param $1 i32)
  (call $fimport$2
   (local.get $1)
   (local.get $0)
  )
 )
 (func $11 (param $0 i32)
  (call $10
   (local.get $0)
   (i32.const 5)
  )
 )
 (func $12 (param $0 i32)
  (call $fimport$0
   (f64.const 4)
  )
 )
 (func $13 (param $0 i32)
  (call $fimport$4
   (local.get $0)
  )
 )
 (func $14 (param $0 i32) (result i32)
  (call_indirect (type $i32_=>_i32)
   (local.get $0)
   (i32.load
    (local.get $0)
   )
  )
 )
)
`;
const js = 'var Asyncify={};function __asyncjs__web_sleep(ms){return Asyncify.handleAsync(async()=>{})}' +
           'function _fd_sync(fd){return Asyncify.handleSleep(function(wakeUp){wakeUp(0)})}' +
           'function invoke_vi(index,a1){dynCall_vi(index,a1)}function invoke_vij(i,a,b,c){}' +
           'function _web_present(p){}var asmLibraryArg={"a":__asyncjs__web_sleep,"b":_fd_sync,' +
           '"c":invoke_vi,"d":invoke_vij,"e":_web_present};';

function only(moduleText = wat) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'asyncify-list-'));
  try {
    fs.writeFileSync(path.join(dir, 'probe.wat'), moduleText);
    fs.writeFileSync(path.join(dir, 'probe.js.symbols'), names.map((n, i) => `${i}:${n}`).join('\n') + '\n');
    fs.writeFileSync(path.join(dir, 'probe.js'), js);
    execFileSync(process.execPath, [script, ...['probe.wat', 'probe.js.symbols', 'probe.js', 'only.json'].map((f) => path.join(dir, f))],
                 { stdio: 'pipe' });
    return JSON.parse(fs.readFileSync(path.join(dir, 'only.json'), 'utf8'));
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

test('every way to a wait is followed, and nothing else is instrumented', () => {
  assert.deepEqual(only().sort(), [
    'byn$mgfn-shared$std::__2::other::call()', // calls Quiet through its thunk's pointer
    'files::Store::save()', // fd_sync suspends too
    'game::Clock::tick(long long)',
    'game::Game::run()', // through invoke_vi's constant table index
    'game::Menu::pick(int)', // through the vtable that main stores (Step::run)
    'game::Quiet::run()',
    'game::Score::show()', // through legalfunc$invoke_vij
    'game::Step::run()',
    'game::Thunk::call()',
    'legalfunc$invoke_vij',
    'main',
  ].sort());
});

test('a module without the driver\'s wait is refused', () => {
  assert.throws(() => only(wat.replace('(import "a" "a"', '(import "a" "z"')), /web_sleep is not there/);
});
