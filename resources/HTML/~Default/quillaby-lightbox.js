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
    var motion = motionPlayer(figure, picture);
    showDuration(movie, caption);
    var next = button('qlb-next', 'Next photo', '\u203A', overlay);
    var close = button('qlb-close', 'Close (Esc)', '\u00D7', overlay);
    var original = element('a', 'qlb-original', overlay);
    original.textContent = 'Original';
    original.hidden = true;
    var buttons = [close, original, prev, next, motion.badge];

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
      motion.show(link);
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
      motion.show(null);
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
    takeMotionBadges(links, function (index, link) {
      open(index, link);
      motion.playOnce();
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
          // The space bar plays and pauses a movie, as in its own controls, and a live photo's motion.
          if (!movie.hidden || document.activeElement === motion.badge) return;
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

  // Live photos: a still's link carries its motion (data-motion). In the viewer, pressing and
  // holding the photo or its badge, or a mouse resting on either, plays the motion muted over the
  // still; letting go or leaving shows the still again.
  function motionPlayer(figure, picture) {
    figure.style.position = 'relative';
    var video = element('video', 'qlb-motion', figure);
    video.muted = true;
    video.playsInline = true;
    video.setAttribute('playsinline', '');
    video.setAttribute('aria-hidden', 'true');
    video.preload = 'metadata';
    video.hidden = true;
    var badge = element('button', 'qlb-live', figure);
    badge.type = 'button';
    badge.textContent = 'LIVE';
    badge.title = 'Live photo: press and hold to play';
    badge.hidden = true;
    var source = null;

    // The badge sits on the photo's corner; the motion covers the photo inside its frame.
    function place() {
      var left = picture.offsetLeft + picture.clientLeft;
      var top = picture.offsetTop + picture.clientTop;
      badge.style.left = (left + 8) + 'px';
      badge.style.top = (top + 8) + 'px';
      video.style.left = left + 'px';
      video.style.top = top + 'px';
      video.style.width = picture.clientWidth + 'px';
      video.style.height = picture.clientHeight + 'px';
    }
    function play() {
      if (!source || !video.hidden) return;
      place();
      video.hidden = false;
      video.preload = 'auto';
      if (video.readyState > 0) video.currentTime = 0;
      var started = video.play();
      if (started && started.catch) started.catch(function () {});
    }
    function stop() {
      if (video.hidden) return;
      video.pause();
      video.hidden = true;
    }
    video.addEventListener('ended', stop);
    picture.addEventListener('load', place);
    window.addEventListener('resize', place);

    function within(node) { return node === picture || node === badge; }
    [picture, badge].forEach(function (node) {
      node.addEventListener('pointerdown', function (event) {
        if (!source || (event.pointerType === 'mouse' && event.button !== 0)) return;
        play();
      });
      node.addEventListener('pointerup', function (event) {
        if (event.pointerType !== 'mouse') stop();
      });
      node.addEventListener('pointerenter', function (event) {
        if (event.pointerType === 'mouse') play();
      });
      node.addEventListener('pointerleave', function (event) {
        if (!within(event.relatedTarget)) stop();
      });
      node.addEventListener('pointercancel', stop);
      // A long press would open the browser's menu for the picture instead.
      node.addEventListener('contextmenu', function (event) { if (source) event.preventDefault(); });
    });
    // From the keyboard the badge plays the motion once through.
    badge.addEventListener('click', function (event) { if (event.detail === 0) play(); });

    return {
      show: function (link) {
        stop();
        source = link && link.getAttribute('data-motion');
        badge.hidden = !source;
        picture.classList.toggle('qlb-has-motion', !!source);
        // A held mouse button would otherwise start dragging the picture away.
        picture.draggable = !source;
        if (source) {
          video.preload = 'metadata';
          video.src = source;
          place();
        } else {
          video.removeAttribute('src');
        }
      },
      playOnce: play,
      badge: badge,
    };
  }

  // A badge beside a still's link opens the viewer on that still, playing its motion.
  function takeMotionBadges(links, openPlaying) {
    var badges = document.querySelectorAll('main a.motion');
    for (var i = 0; i < badges.length; i++) {
      var still = badges[i].previousElementSibling;
      while (still && !still.hasAttribute('data-motion')) still = still.previousElementSibling;
      var index = links.indexOf(still);
      if (index < 0) continue;
      badges[i].addEventListener('click', (function (at) {
        return function (event) {
          if (event.button !== 0 || event.ctrlKey || event.metaKey || event.shiftKey || event.altKey) return;
          event.preventDefault();
          openPlaying(at, links[at]);
        };
      }(index)));
    }
  }

  // A movie's length follows its name once the browser knows it.
  function showDuration(movie, caption) {
    movie.addEventListener('loadedmetadata', function () {
      var seconds = Math.round(movie.duration);
      if (!isFinite(seconds) || movie.hidden) return;
      var minutes = Math.floor(seconds / 60);
      var clock = (minutes >= 60 ? Math.floor(minutes / 60) + ':' + ('0' + minutes % 60).slice(-2) : minutes) +
        ':' + ('0' + seconds % 60).slice(-2);
      caption.textContent += ' \u00B7 ' + clock;
    });
  }

  function ready() {
    sharpenThumbnails();
    start();
  }

  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', ready);
  else ready();
}());
