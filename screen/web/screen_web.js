// The page's half of the web screen (screen/screen_web.cpp): the canvas that stands for the
// window, and a queue of the page's events. Listeners only queue; screen_pump takes the events in
// the order they came, so nothing changes the key table, the pointer or the size between the
// screen's calls. A resizable screen's canvas takes the size of its parent element's box each
// time the browser window is resized.
Module['orrelinScreen'] = (function () {
  'use strict';
  const KEY_DOWN = 1, KEY_UP = 2, CLOSE = 3, BLUR = 4, POINTER = 5, BUTTON = 6, WHEEL = 7,
        RESIZE = 8;
  // The wheel's distance a notch: in pixels, as Chromium and Firefox send a mouse's, or in lines.
  const PIXELS_A_NOTCH = 100, LINES_A_NOTCH = 3;
  // The keys the demo reads. The browser's own action for them (scrolling the page, pressing
  // the focused button) is held back while the screen is open.
  const keptKeys = new Set(['Escape', 'Space', 'ArrowLeft', 'ArrowUp', 'ArrowRight', 'ArrowDown']);

  const queue = []; // kind, code, a, b: four entries per event, oldest first
  let head = 0;
  let canvas = null;
  let context = null;
  let image = null; // the canvas's view of the pixels, made again when the memory moves
  let listening = false;
  let presents = 0;
  let resizable = false;
  let wheelLeftOver = 0; // the wheel's distance short of a notch, away from the user

  function queueKey(kind, event) {
    if (keptKeys.has(event.code)) event.preventDefault();
    queue.push(kind, event.code, event.altKey ? 1 : 0, 0);
  }
  const onKeyDown = (event) => queueKey(KEY_DOWN, event);
  const onKeyUp = (event) => queueKey(KEY_UP, event);
  const onBlur = () => queue.push(BLUR, '', 0, 0);
  const onClose = () => queue.push(CLOSE, '', 0, 0);
  // The pointer in canvas pixels from its top-left corner.
  function queuePointer(event) {
    const box = canvas.getBoundingClientRect();
    const x = box.width > 0 ? (event.clientX - box.left) * canvas.width / box.width : 0;
    const y = box.height > 0 ? (event.clientY - box.top) * canvas.height / box.height : 0;
    queue.push(POINTER, '', Math.floor(x), Math.floor(y));
  }
  // Moves and the release are heard on the whole window, so that a drag may leave the canvas.
  const onMouseMove = (event) => queuePointer(event);
  function onMouseDown(event) {
    if (event.button !== 0) return;
    queuePointer(event);
    queue.push(BUTTON, '', 1, 0);
    event.preventDefault();
  }
  function onMouseUp(event) {
    if (event.button !== 0) return;
    queuePointer(event);
    queue.push(BUTTON, '', 0, 0);
  }
  function onWheel(event) {
    // Over the canvas the wheel is the program's, not the page's scrolling.
    event.preventDefault();
    const notch = event.deltaMode === 1 ? LINES_A_NOTCH
                  : event.deltaMode === 2 ? 1 : PIXELS_A_NOTCH;
    wheelLeftOver -= event.deltaY / notch;
    const notches = Math.trunc(wheelLeftOver);
    wheelLeftOver -= notches;
    if (notches !== 0) queue.push(WHEEL, '', notches, 0);
  }
  function onResize() {
    const box = canvas.parentElement;
    if (resizable && box) queue.push(RESIZE, '', box.clientWidth, box.clientHeight);
  }

  function listen(on) {
    if (on === listening) return;
    const change = on ? 'addEventListener' : 'removeEventListener';
    window[change]('keydown', onKeyDown);
    window[change]('keyup', onKeyUp);
    window[change]('blur', onBlur);
    window[change]('mousemove', onMouseMove);
    window[change]('mouseup', onMouseUp);
    window[change]('resize', onResize);
    canvas[change]('mousedown', onMouseDown);
    canvas[change]('wheel', onWheel, {passive: false});
    if (Module['closeControl']) Module['closeControl'][change]('click', onClose);
    listening = on;
  }

  return {
    open(width, height, title, canResize) {
      if (typeof document === 'undefined') return -1;
      canvas = Module['canvas'] || null;
      if (!canvas) {
        canvas = document.createElement('canvas');
        document.body.appendChild(canvas);
      }
      // One canvas pixel to one CSS pixel; where the display has more, the browser's scaling
      // repeats pixels rather than blending them.
      canvas.width = width;
      canvas.height = height;
      canvas.style.width = width + 'px';
      canvas.style.height = height + 'px';
      canvas.style.imageRendering = 'pixelated';
      context = canvas.getContext('2d', {alpha: false});
      if (!context) return -2;
      document.title = title;
      image = null;
      queue.length = 0;
      head = 0;
      resizable = !!canResize;
      wheelLeftOver = 0;
      listen(true);
      return 0;
    },

    // The canvas at a new size, one canvas pixel to one CSS pixel, as an open makes it.
    resize(width, height) {
      canvas.width = width;
      canvas.height = height;
      canvas.style.width = width + 'px';
      canvas.style.height = height + 'px';
      image = null;
    },

    close() {
      listen(false);
      queue.length = 0;
      head = 0;
      image = null;
    },

    show(pointer, width, height) {
      const bytes = width * height * 4;
      if (!image || image.data.buffer !== HEAPU8.buffer || image.data.byteOffset !== pointer ||
          image.width !== width || image.height !== height) {
        image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, pointer, bytes), width, height);
      }
      context.putImageData(image, 0, 0);
      presents++;
    },

    next(codePointer, size, valuesPointer) {
      if (head === queue.length) {
        queue.length = 0;
        head = 0;
        return 0;
      }
      const kind = queue[head];
      stringToUTF8(queue[head + 1], codePointer, size);
      HEAP32[valuesPointer >> 2] = queue[head + 2];
      HEAP32[(valuesPointer >> 2) + 1] = queue[head + 3];
      head += 4;
      return kind;
    },

    // Frames shown since the page loaded: what a test reads to know a frame has passed.
    get presents() { return presents; },
    // Whether the page hears keys and the close control for an open screen.
    get listening() { return listening; },
  };
})();

// When the program ends, the page stops listening; the canvas keeps the last frame.
(function () {
  const pageOnExit = Module['onExit'];
  Module['onExit'] = function (status) {
    Module['orrelinScreen'].close();
    if (pageOnExit) pageOnExit(status);
  };
})();
