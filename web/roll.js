// The piano roll in the page: the library's SVG shown as it is, and a drag across it turned
// into bars, through the bar lines the picture draws (every bar, or every second, fourth, ...
// when bars are narrow, the bars between them spread evenly).
"use strict";

const tracksnipRoll = (() => {
  // The bar lines as [{x, bar}] in the picture's units, and where the bars end, from the picture.
  function barLines(svg) {
    const lines = [...svg.querySelectorAll("line.bar")].map((l) => Number(l.getAttribute("x1")));
    const labels = [...svg.querySelectorAll("text.bar")];
    const plot = svg.querySelector("rect.plot");
    if (lines.length === 0 || !plot) return null;
    // Lines stand at bars 1, 1 + step, 1 + 2 step, ...; the second label, drawn just right of its
    // line, gives the step.
    let step = 1;
    if (labels.length > 1) {
      const lineIndex = lines.filter((x) => x <= Number(labels[1].getAttribute("x"))).length - 1;
      step = (Number(labels[1].textContent) - 1) / Math.max(lineIndex, 1);
    }
    const bars = lines.map((x, i) => ({x, bar: 1 + i * step}));
    const end = Number(plot.getAttribute("x")) + Number(plot.getAttribute("width"));
    return {bars, end};
  }

  // The bar at x, in the picture's units: null outside the bars.
  function barAt(grid, x) {
    const {bars, end} = grid;
    if (x < bars[0].x || x > end) return null;
    for (let i = 0; i < bars.length; i++) {
      const right = i + 1 < bars.length ? bars[i + 1].x : end;
      if (x <= right) {
        const span = i + 1 < bars.length ? bars[i + 1].bar - bars[i].bar : 1;
        return bars[i].bar + Math.min(span - 1, Math.floor(((x - bars[i].x) / Math.max(right - bars[i].x, 1e-9)) * span));
      }
    }
    return null;
  }

  // Shows the SVG text in box; a drag over it calls chosen(fromBar, toBar).
  function show(box, text, chosen) {
    box.innerHTML = text.replace(/^<\?xml[^>]*>\s*/, "");
    const svg = box.querySelector("svg");
    if (!svg) return;
    const grid = barLines(svg);
    if (!grid) return;
    const toPicture = (e) => {
      const p = svg.createSVGPoint();
      p.x = e.clientX;
      p.y = e.clientY;
      return p.matrixTransform(svg.getScreenCTM().inverse()).x;
    };
    const within = (e) => Math.min(Math.max(toPicture(e), grid.bars[0].x), grid.end);
    const band = svg.appendChild(document.createElementNS("http://www.w3.org/2000/svg", "rect"));
    band.setAttribute("class", "dragged");
    band.setAttribute("y", "0");
    band.setAttribute("height", "100%");
    band.setAttribute("visibility", "hidden");
    let start = null;
    svg.addEventListener("pointerdown", (e) => {
      if (barAt(grid, toPicture(e)) === null) return;
      start = within(e);
      svg.setPointerCapture(e.pointerId);
    });
    svg.addEventListener("pointermove", (e) => {
      if (start === null) return;
      const x = within(e);
      band.setAttribute("x", Math.min(start, x));
      band.setAttribute("width", Math.abs(x - start));
      band.setAttribute("visibility", "visible");
    });
    svg.addEventListener("pointerup", (e) => {
      if (start === null) return;
      const [a, b] = [barAt(grid, start), barAt(grid, within(e))];
      start = null;
      band.setAttribute("visibility", "hidden");
      chosen(Math.min(a, b), Math.max(a, b));
    });
  }

  return {show};
})();
