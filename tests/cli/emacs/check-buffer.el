;; Checks a small buffer through ispell with lexora-check as the program and
;; prints each word ispell stops at: the word, its buffer position and the
;; first two suggestions ispell offers, with the text at that place.
(require 'ispell)
(require 'cl-lib)
(require 'subr-x)
(require 'seq)

(setq ispell-program-name (pop command-line-args-left))
(setq ispell-local-dictionary-alist
      '(("lexora-english" "[[:alpha:]]" "[^[:alpha:]]" "'" nil ("-d" "English") nil utf-8)))
(setq ispell-dictionary "lexora-english")

(let ((stops '()))
  (with-temp-buffer
    (insert "Teh cat sat on the mat.\n"
            "Café owners are wierd; they recieve it definately.\n"
            "^Accomodate the goverment, please.\n")
    ;; Accept every word, as a user pressing space would, after noting it.
    (cl-letf (((symbol-function 'ispell-command-loop)
               (lambda (miss _guess word start end)
                 ;; The text at the place ispell computed from the offset.
                 (push (format "%s@%d=%s: %s" word start (buffer-substring-no-properties start end)
                               (string-join (seq-take miss 2) ", "))
                       stops)
                 nil)))
      (ispell-region (point-min) (point-max))))
  (dolist (stop (reverse stops))
    (princ (concat stop "\n"))))
