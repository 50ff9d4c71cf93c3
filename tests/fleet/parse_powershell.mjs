// node parse_powershell.mjs FILE...: parses each PowerShell script with
// tree-sitter's PowerShell grammar (syntax only, offline) and names every
// place the parser could not read. Exit 1 when any file has one.
import { Parser, Language } from 'web-tree-sitter';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';

const require = createRequire(import.meta.url);
await Parser.init();
const grammar = require.resolve('tree-sitter-powershell/tree-sitter-powershell.wasm');
const parser = new Parser();
parser.setLanguage(await Language.load(grammar));

function* faults(node) {
    if (node.isError || node.isMissing) {
        yield node;
        return;
    }
    for (const child of node.children) {
        if (child.hasError || child.isMissing || child.isError) {
            yield* faults(child);
        }
    }
}

let failed = false;
for (const file of process.argv.slice(2)) {
    const tree = parser.parse(readFileSync(file, 'utf8'));
    if (!tree.rootNode.hasError) {
        console.log(`${file}: parses`);
        continue;
    }
    failed = true;
    for (const node of faults(tree.rootNode)) {
        const what = node.isMissing ? `missing ${node.type}` : 'cannot be read';
        console.log(`FAIL: ${file}:${node.startPosition.row + 1}:${node.startPosition.column + 1}: ${what}`);
    }
}
process.exit(failed ? 1 : 0);
