/* Quillaby photo viewer: shows the photo of a clicked thumbnail large over the page.
 * Arrow keys and swipes step through the photos, Esc, the close button or a click beside the
 * photo return to the page. Only links to pictures and to movies a browser plays (marked
 * data-movie) are taken over, movies played in place with controls; other movies and album pages
 * open as usual, and without JavaScript every link simply opens its file. No dependencies.
 * The page tells, in its JSON block #quillaby-pictures keyed by each cell's href, which photos
 * have a web copy ("web": shown in place of the original, which stays one tap away) and a sharp
 * thumbnail ("x2": swapped in on screens of more than one device pixel per pixel).
 * The same file ships with every Quillaby style; each style themes it with the qlb-* classes. */
(function () {
  'use strict';

  var PICTURE = /\.(jpe?g|gif|bmp|png|webp|avif)$/i;

  function isMovie(link) {
    return link.hasAttribute('data-movie');
  }

  function pictureLinks() {
    var all = document.querySelectorAll('main a[href]');
    var links = [];
    for (var i = 0; i < all.length; i++) {
      var a = all[i];
      if (a.querySelector('img') && (isMovie(a) || PICTURE.test(a.pathname))) links.push(a);
    }
    return links;
  }

  // What the page tells of its pictures; nothing when it tells nothing.
  var pictures = (function () {
    var block = document.getElementById('quillaby-pictures');
    if (!block) return {};
    try { return JSON.parse(block.textContent) || {}; } catch (e) { return {}; }
  }());

  function picturesOf(link) {
    var href = link.getAttribute('href');
    return (href && Object.prototype.hasOwnProperty.call(pictures, href) && pictures[href]) || {};
  }

  // Screens of more than one device pixel per pixel get the sharp thumbnails, drawn at the size
  // of the thumbnails they stand for, as they come near the screen; other screens fetch nothing
  // more.
  function sharpenThumbnails() {
    if (!(window.devicePixelRatio > 1)) return;
    function sharpen(img) {
      // A srcset candidate ends at white space and may not end in a comma: those are escaped.
      img.srcset = img.qlbSharp.replace(/[\s,]/g, function (c) {
        return '%' + (c.charCodeAt(0) < 16 ? '0' : '') + c.charCodeAt(0).toString(16).toUpperCase();
      }) + ' 2x';
    }
    var observer = 'IntersectionObserver' in window && new IntersectionObserver(function (entries) {
      entries.forEach(function (entry) {
        if (!entry.isIntersecting) return;
        observer.unobserve(entry.target);
        sharpen(entry.target);
      });
    }, { rootMargin: '400px 0px' });
    var all = document.querySelectorAll('main a[href] > img');
    for (var i = 0; i < all.length; i++) {
      all[i].qlbSharp = picturesOf(all[i].parentNode).x2;
      if (!all[i].qlbSharp) continue;
      if (observer) observer.observe(all[i]);
      else sharpen(all[i]);
    }
  }

  // Neighbours are fetched ahead unless the browser asks to save data or the line is slow.
  function mayFetchAhead() {
    var line = navigator.connection;
    return !(line && (line.saveData || /(^|-)2g$/.test(line.effectiveType || '')));
  }

  function element(tag, className, parent) {
    var node = document.createElement(tag);
    if (className) node.className = className;
    if (parent) parent.appendChild(node);
    return node;
  }

  function button(className, label, symbol, parent) {
    var b = element('button', 'qlb-btn ' + className, parent);
    b.type = 'button';
    b.setAttribute('aria-label', label);
    b.title = label;
    b.textContent = symbol;
    return b;
  }

  function start() {
    var links = pictureLinks();
    if (!links.length) return;

    var overlay = element('div', 'qlb', document.body);
    overlay.hidden = true;
    overlay.setAttribute('role', 'dialog');
    overlay.setAttribute('aria-modal', 'true');
    overlay.setAttribute('aria-label', 'Photo viewer');
    var counter = element('div', 'qlb-counter', overlay);
    counter.setAttribute('aria-live', 'polite');
    var prev = button('qlb-prev', 'Previous photo', '\u2039', overlay);
    var figure = element('figure', 'qlb-figure', overlay);
    var picture = element('img', 'qlb-img', figure);
    picture.alt = '';
    var movie = element('video', 'qlb-img qlb-video', figure);
    movie.controls = true;
    movie.preload = 'metadata';
    movie.hidden = true;
    var caption = element('figcaption', 'qlb-caption', figure);
    var next = button('qlb-next', 'Next photo', '\u203A', overlay);
    var close = button('qlb-close', 'Close (Esc)', '\u00D7', overlay);
    var original = element('a', 'qlb-original', overlay);
    original.textContent = 'Original';
    original.hidden = true;
    var buttons = [close, original, prev, next];

    var current = -1;
    var opener = null;

    function nameOf(link) {
      var thumb = link.querySelector('img');
      return (thumb && thumb.alt) || decodeURIComponent(link.pathname.split('/').pop());
    }

    function show(index) {
      var count = links.length;
      current = (index + count) % count;
      var link = links[current];
      caption.textContent = nameOf(link);
      stopMovie();
      if (isMovie(link)) {
        picture.hidden = true;
        picture.removeAttribute('src');
        movie.hidden = false;
        movie.src = link.href;
      } else {
        picture.hidden = false;
        picture.alt = nameOf(link);
        picture.src = shownHref(link);
      }
      offerOriginal(link);
      counter.textContent = (current + 1) + ' / ' + count;
      prev.hidden = next.hidden = count < 2;
    }

    // --- Web copies: the copy is shown, the original is one tap away. -----------------------

    function resolved(href) {
      var a = document.createElement('a');
      a.href = href;
      return a.href;
    }

    function shownHref(link) {
      var web = picturesOf(link).web;
      return web ? resolved(web) : link.href;
    }

    // Over a web copy the original is shown in the viewer on a tap; beside a display copy (a
    // photo no browser shows) it is the file to download.
    function offerOriginal(link) {
      var beside = link.parentNode && link.parentNode.querySelector('a.original');
      original.hidden = isMovie(link) || !(picturesOf(link).web || beside);
      if (original.hidden) return;
      original.href = picturesOf(link).web ? link.href : beside.href;
      if (picturesOf(link).web) original.removeAttribute('download');
      else original.setAttribute('download', '');
      original.title = picturesOf(link).web ? 'Show the original photo' : 'Download the original file';
    }

    original.addEventListener('click', function (event) {
      var link = links[current];
      if (!link || !picturesOf(link).web || event.button !== 0 || event.ctrlKey || event.metaKey ||
          event.shiftKey || event.altKey) return;
      event.preventDefault();
      picture.src = link.href;
      original.hidden = true;
      close.focus();
    });

    // --- Loading order: the shown picture first, then one neighbour on each side. ------------

    var fetchedAhead = [];
    function fetchAhead() {
      var count = links.length;
      if (current < 0 || count < 2 || !mayFetchAhead()) return;
      var from = current;
      // The album's own neighbours: stepping wraps round at its ends, but few do.
      var near = [];
      if (current + 1 < count) near.push(links[current + 1]);
      if (current > 0) near.push(links[current - 1]);
      fetchedAhead = [];
      (function nextOne() {
        // Stepped on meanwhile: the new picture's neighbours are fetched after it.
        if (current !== from || !near.length) return;
        var link = near.shift();
        if (isMovie(link)) { nextOne(); return; }
        var image = new Image();
        if ('fetchPriority' in image) image.fetchPriority = 'low';
        image.onload = image.onerror = nextOne;
        image.src = shownHref(link);
        fetchedAhead.push(image);
      }());
    }
    if ('fetchPriority' in picture) picture.fetchPriority = 'high';
    picture.addEventListener('load', function () { if (!picture.hidden) fetchAhead(); });

    function stopMovie() {
      if (movie.hidden) return;
      movie.pause();
      movie.removeAttribute('src');
      movie.load();
      movie.hidden = true;
    }

    function open(index, from) {
      opener = from || null;
      show(index);
      overlay.hidden = false;
      document.body.classList.add('qlb-open');
      close.focus();
    }

    function shut() {
      overlay.hidden = true;
      document.body.classList.remove('qlb-open');
      picture.removeAttribute('src');
      stopMovie();
      current = -1;
      if (opener) opener.focus();
    }

    function cannotShow() {
      if (current >= 0) caption.textContent = nameOf(links[current]) + ' (cannot be shown here)';
    }
    picture.addEventListener('error', cannotShow);
    movie.addEventListener('error', function () { if (!movie.hidden) cannotShow(); });

    links.forEach(function (link, index) {
      link.addEventListener('click', function (event) {
        if (event.defaultPrevented || event.button !== 0 || event.ctrlKey || event.metaKey ||
            event.shiftKey || event.altKey) return;
        event.preventDefault();
        open(index, link);
      });
    });

    prev.addEventListener('click', function () { show(current - 1); });
    next.addEventListener('click', function () { show(current + 1); });
    close.addEventListener('click', shut);
    overlay.addEventListener('click', function (event) {
      if (event.target === overlay || event.target === figure) shut();
    });

    document.addEventListener('keydown', function (event) {
      if (overlay.hidden) return;
      switch (event.key) {
        case 'Escape': shut(); break;
        case 'ArrowLeft': case 'ArrowUp': case 'PageUp': show(current - 1); break;
        case ' ':
          // The space bar plays and pauses a movie, as in its own controls.
          if (!movie.hidden) return;
          show(current + 1);
          break;
        case 'ArrowRight': case 'ArrowDown': case 'PageDown': show(current + 1); break;
        case 'Home': show(0); break;
        case 'End': show(links.length - 1); break;
        case 'Tab': {
          // Keep the focus inside the viewer while it is open.
          var shown = buttons.filter(function (b) { return !b.hidden; });
          var at = shown.indexOf(document.activeElement);
          var to = event.shiftKey ? at - 1 : at + 1;
          shown[(to + shown.length) % shown.length].focus();
          break;
        }
        default: return;
      }
      event.preventDefault();
    });

    // Swipes: a mostly horizontal stroke of 40 pixels or more steps.
    var touchX = null;
    var touchY = null;
    overlay.addEventListener('touchstart', function (event) {
      if (event.touches.length !== 1) { touchX = null; return; }
      touchX = event.touches[0].clientX;
      touchY = event.touches[0].clientY;
    }, { passive: true });
    overlay.addEventListener('touchend', function (event) {
      if (touchX === null) return;
      var dx = event.changedTouches[0].clientX - touchX;
      var dy = event.changedTouches[0].clientY - touchY;
      touchX = null;
      if (Math.abs(dx) >= 40 && Math.abs(dx) > Math.abs(dy) * 1.5) show(current + (dx < 0 ? 1 : -1));
    });
  }

  function ready() {
    sharpenThumbnails();
    start();
  }

  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', ready);
  else ready();
}());
