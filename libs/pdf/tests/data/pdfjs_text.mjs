// Prints the text of every page of a PDF as pdf.js gives it for copying: each page's items in
// order, a line break after each item that ends a line, and a form feed after each page.
// Arguments: pdf.js's module (legacy/build/pdf.mjs of pdfjs-dist) and the file.
import { readFile } from "node:fs/promises";
import { pathToFileURL } from "node:url";

// pdf.js reports what it cannot do under node (it draws nothing here) on the console: keep
// standard output for the text.
console.log = console.warn = console.info = (...parts) => process.stderr.write(parts.join(" ") + "\n");

const [module, file] = process.argv.slice(2);
const pdfjs = await import(pathToFileURL(module).href);
const data = new Uint8Array(await readFile(file));
const doc = await pdfjs.getDocument({ data, useSystemFonts: false, verbosity: 0 }).promise;
let out = "";
for (let page = 1; page <= doc.numPages; ++page) {
  const content = await (await doc.getPage(page)).getTextContent();
  for (const item of content.items) {
    out += item.str;
    if (item.hasEOL) out += "\n";
  }
  out += "\n\f";
}
process.stdout.write(out);
